#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A loopback stand-in for the backend's functions, for the benchmarks: answers every POST
# with a fixed body per path, on 127.0.0.1 only, and prints its port on the first line.
import http.server
import json
import sys

ANSWERS = {
    "/functions/v1/assistant-plan": {"schema_version": 2, "plan": {"kind": "respond", "text": "Here is your day."}},
    "/functions/v1/ritual": {"message": "Good morning!"},
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        size = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(size)
        answer = ANSWERS.get(self.path, {})
        if self.path == "/functions/v1/observe-screen":
            # The observation tells the benchmark how large the request was.
            answer = {"observation": {"observation": f"{size} bytes", "shouldNudge": False}}
        body = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The backend stand-in of scripts/soak: answers the app's functions on 127.0.0.1, in turn
# well, slowly, with errors and by trickling a byte at a time: each function's requests take
# the four manners one after the other.
# Prints its port on the first line; appends every observation it delivered whole to
# --delivered, one a line, so the soak can look for each in the diary, and every request to
# --requests as "<manner> <path>".
import argparse
import http.server
import json
import threading
import time

MODES = ["good", "slow", "failing", "trickling"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--delivered", required=True)
    parser.add_argument("--requests", required=True)
    options = parser.parse_args()
    lock = threading.Lock()
    counter = [0]
    per_function = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, status, body):
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()

        def do_POST(self):
            size = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(size)
            with lock:
                counter[0] += 1
                number = counter[0]
                turn = per_function.get(self.path, 0)
                per_function[self.path] = turn + 1
                now = MODES[turn % len(MODES)]
                with open(options.requests, "a") as out:
                    out.write(f"{now} {self.path}\n")
            observation = f"soak observation {number}"
            if self.path.endswith("/observe-screen"):
                answer = {"observation": {"observation": observation, "shouldNudge": number % 5 == 0,
                                          "nudgeText": f"Nudge {number}"}}
            elif self.path.endswith("/ritual"):
                answer = {"message": f"Check-in {number}"}
            elif self.path.endswith("/assistant-plan"):
                answer = {"schema_version": 2, "plan": {"kind": "respond", "text": f"Answer {number}"}}
            else:
                answer = {"error": "no such function"}
            body = json.dumps(answer).encode()
            try:
                if now == "failing":
                    failure = json.dumps({"error": "The model server answered HTTP 500"}).encode()
                    self.answer(500 if number % 2 else 503, failure)
                    self.wfile.write(failure)
                    return
                if now == "slow":
                    time.sleep(4)
                self.answer(200, body)
                if now == "trickling":
                    # Far slower than any deadline the app keeps.
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(2)
                else:
                    self.wfile.write(body)
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                return
            if self.path.endswith("/observe-screen"):
                with lock, open(options.delivered, "a") as out:
                    out.write(observation + "\n")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

// SPDX-License-Identifier: MIT
// Tells the Tamsel pet, over the session bus, which window has focus (its WM_CLASS instance
// and class, which for a native Wayland window are its app id, and its title), where the
// pointer is, and where every window shown now lies, so that "Remember my day" can paint
// private ones over. GNOME gives no client any of this on Wayland.
// The part both kinds of extension share: 43/extension.js.in and 45/extension.js.in wrap it
// in the form their GNOME Shell loads, giving it Gio and GLib.

const busName = 'org.tamsel.Shell';
const objectPath = '/org/tamsel/Shell';
const description = `<node>
  <interface name="org.tamsel.Shell">
    <method name="FocusedWindow">
      <arg type="s" direction="out" name="instance"/>
      <arg type="s" direction="out" name="wmClass"/>
      <arg type="s" direction="out" name="title"/>
    </method>
    <method name="Windows">
      <arg type="a(iiiisssub)" direction="out" name="windows"/>
    </method>
    <method name="Pointer">
      <arg type="i" direction="out" name="x"/>
      <arg type="i" direction="out" name="y"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="instance"/>
      <arg type="s" name="wmClass"/>
      <arg type="s" name="title"/>
    </signal>
  </interface>
</node>`;

// The window title can name a private window, so only the running Tamsel hears any of this:
// the connection that owns its bus name and whose process is a `tamsel` executable. Any
// other caller is refused, and nothing is sent while Tamsel is not running.
const peerName = 'org.tamsel.Tamsel';
const peerExecutable = 'tamsel';
const accessDenied = 'org.freedesktop.DBus.Error.AccessDenied';

// The file name of the executable a process runs; a binary replaced by an upgrade since it
// started reads as "… (deleted)".
function executableOf(pid) {
    try {
        return GLib.path_get_basename(GLib.file_read_link(`/proc/${pid}/exe`))
            .replace(/ \(deleted\)$/, '');
    } catch (e) {
        return '';
    }
}

// Stage coordinates to the pixels of a screenshot of the whole stage. Mutter lays monitors out
// in physical pixels unless fractional scaling is on; then the stage is in logical pixels and
// a screenshot is drawn at the largest scale of its monitors.
function pictureScale() {
    return Math.max(1, ...global.stage.peek_stage_views().map(view => view.get_scale()));
}

class TamselShell {
    enable() {
        this._peer = null;
        this._candidate = null;
        this._object = Gio.DBusExportedObject.wrapJSObject(description, this);
        this._object.export(Gio.DBus.session, objectPath);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, busName,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, peerName,
            Gio.BusNameWatcherFlags.NONE, (_bus, _name, owner) => this._vet(owner),
            () => {
                this._peer = null;
                this._candidate = null;
            });
        this._focus = global.display.connect('notify::focus-window', () => this._announce());
    }

    disable() {
        global.display.disconnect(this._focus);
        Gio.bus_unwatch_name(this._watch);
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._object = null;
        this._peer = null;
    }

    // Trusts the new owner of Tamsel's name once its process proves to be Tamsel, and tells
    // it the focus it may have asked for before it took the name.
    _vet(owner) {
        this._peer = null;
        this._candidate = owner;
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetConnectionUnixProcessID', new GLib.Variant('(s)', [owner]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                let pid;
                try {
                    [pid] = bus.call_finish(result).deepUnpack();
                } catch (e) {
                    return;
                }
                if (this._object && this._candidate === owner &&
                    executableOf(pid) === peerExecutable) {
                    this._peer = owner;
                    this._announce();
                }
            });
    }

    _answer(invocation, reply) {
        if (this._peer && invocation.get_sender() === this._peer)
            invocation.return_value(reply());
        else
            invocation.return_dbus_error(accessDenied, 'Only the running Tamsel may ask');
    }

    FocusedWindowAsync(_params, invocation) {
        this._answer(invocation, () => new GLib.Variant('(sss)', this._focused()));
    }

    // The windows shown now (not minimised, on the current workspace), bottom to top: frame
    // rectangle in the screenshot's pixels, WM_CLASS instance and class, title, pid, and
    // whether it has focus.
    WindowsAsync(_params, invocation) {
        this._answer(invocation, () => new GLib.Variant('(a(iiiisssub))', [this._windows()]));
    }

    PointerAsync(_params, invocation) {
        this._answer(invocation, () => new GLib.Variant('(ii)', global.get_pointer().slice(0, 2)));
    }

    // Empty strings while nothing has focus (the overview, an empty desktop).
    _focused() {
        const window = global.display.focus_window;
        if (!window)
            return ['', '', ''];
        const wmClass = window.get_wm_class() || '';
        return [window.get_wm_class_instance() || wmClass, wmClass, window.get_title() || ''];
    }

    _windows() {
        const workspace = global.workspace_manager.get_active_workspace();
        const focus = global.display.focus_window;
        const scale = pictureScale();
        return global.get_window_actors().map(actor => actor.meta_window)
            .filter(window => window && !window.minimized && window.located_on_workspace(workspace))
            .map(window => {
                const frame = window.get_frame_rect();
                const left = Math.floor(frame.x * scale);
                const top = Math.floor(frame.y * scale);
                const wmClass = window.get_wm_class() || '';
                return [left, top, Math.ceil((frame.x + frame.width) * scale) - left,
                    Math.ceil((frame.y + frame.height) * scale) - top,
                    window.get_wm_class_instance() || wmClass, wmClass, window.get_title() || '',
                    Math.max(window.get_pid(), 0), window === focus];
            });
    }

    _announce() {
        if (!this._peer)
            return;
        Gio.DBus.session.emit_signal(this._peer, objectPath, busName, 'FocusChanged',
            new GLib.Variant('(sss)', this._focused()));
    }
}

// SPDX-License-Identifier: MIT
// Tells the Tamsel pet, over the session bus, which window has focus (its WM_CLASS instance
// and class, which for a native Wayland window are its app id, and its title) and where the
// pointer is. GNOME gives no client either on Wayland.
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

class TamselShell {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(description, this);
        this._object.export(Gio.DBus.session, objectPath);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, busName,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._focus = global.display.connect('notify::focus-window', () => this._announce());
    }

    disable() {
        global.display.disconnect(this._focus);
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._object = null;
    }

    // Empty strings while nothing has focus (the overview, an empty desktop).
    FocusedWindow() {
        const window = global.display.focus_window;
        if (!window)
            return ['', '', ''];
        const wmClass = window.get_wm_class() || '';
        return [window.get_wm_class_instance() || wmClass, wmClass, window.get_title() || ''];
    }

    Pointer() {
        const [x, y] = global.get_pointer();
        return [x, y];
    }

    _announce() {
        this._object.emit_signal('FocusChanged',
            new GLib.Variant('(sss)', this.FocusedWindow()));
    }
}

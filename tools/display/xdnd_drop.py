#!/usr/bin/python3
"""Drops files onto an X window the way a file manager does: XDND, version 5.

Usage:
  xdnd_drop.py (--window XID | --title TITLE | --at X Y) [--x X --y Y]
               [--timeout SECONDS] [--type MIME ...] PATH...

--window and --title name the window to drop onto (--x/--y: a point in it,
default its centre); --at drops at a screen point onto whatever top-level
window is there. PATHs are Unix paths (Wine shows them on its Z: drive); they
are sent as percent-encoded file:// URIs, in the order given.

Exit status 0 when the target accepted and finished the drop; otherwise 1
with a one-line message. As a module: drop_files(paths, ...) -> DropResult,
raising DropError.
"""
import argparse
import os
import select
import sys
import time
import urllib.parse
from collections import namedtuple

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

XDND_VERSION = 5
MIN_XDND_VERSION = 3  # the oldest version with actions and timestamps
URI_LIST = "text/uri-list"
DEFAULT_TYPES = (URI_LIST, "text/plain")
# Types served with the URI list itself, as file managers do.
URI_TEXT_TYPES = (URI_LIST, "text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "STRING")

DropResult = namedtuple("DropResult", "target proxy version root_x root_y action served seconds")
DropResult.__doc__ = """A finished drop: the XdndAware window and its proxy (or None), the
protocol version used, the drop point, the action the target performed, the
selection targets it asked for (in order) and the time the drop took."""


class DropError(Exception):
    """The drop did not happen; the message is one line."""


def file_uri(path):
    """file:// URI of a Unix path, percent-encoded byte by byte (RFC 3986)."""
    raw = os.fsencode(os.path.abspath(path))
    return "file://" + urllib.parse.quote(raw, safe="/")


def uri_list(paths):
    """text/uri-list body: one URI per line, each line ended by CR LF."""
    return "".join(file_uri(p) + "\r\n" for p in paths).encode("ascii")


def _property(display, window, name):
    """The value of one window property, or None when it is not set."""
    try:
        prop = window.get_full_property(display.intern_atom(name), X.AnyPropertyType)
    except xerror.BadWindow:
        return None
    return prop.value if prop else None


def _window_title(display, window):
    for name in ("_NET_WM_NAME", "WM_NAME"):
        value = _property(display, window, name)
        if value is not None:
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return None


def _is_viewable(window):
    try:
        return window.get_attributes().map_state == X.IsViewable
    except xerror.BadWindow:
        return False


def _all_windows(display):
    pending = [display.screen().root]
    while pending:
        window = pending.pop()
        yield window
        try:
            pending.extend(window.query_tree().children)
        except xerror.BadWindow:
            pass


def find_window_by_title(display, title):
    """The one viewable window whose title is TITLE, or None while there is
    none; DropError when several match (a stale window would steal drops)."""
    found = [w for w in _all_windows(display)
             if _window_title(display, w) == title and _is_viewable(w)]
    if len(found) > 1:
        ids = ", ".join(hex(w.id) for w in found)
        raise DropError(f"{len(found)} viewable windows are titled {title!r}: {ids}")
    return found[0] if found else None


def windows_at(display, root_x, root_y):
    """The windows under a screen point, from the top-level one down to the
    deepest, as the server's stacking and mapping decide."""
    root = display.screen().root
    path = []
    window = root
    while True:
        child = window.translate_coords(root, root_x, root_y).child
        if not child:
            return path
        path.append(child)
        window = child


def toplevel_at(display, root_x, root_y):
    path = windows_at(display, root_x, root_y)
    return path[0] if path else None


def _xdnd_endpoint(display, window):
    """(version, proxy) when WINDOW takes XDND, directly or through its
    XdndProxy; None when it does not."""
    proxy = None
    proxy_value = _property(display, window, "XdndProxy")
    if proxy_value is not None and len(proxy_value) == 1:
        candidate = display.create_resource_object("window", proxy_value[0])
        # A proxy is valid only if it names itself; a stale one is ignored.
        own = _property(display, candidate, "XdndProxy")
        if own is not None and len(own) == 1 and own[0] == candidate.id:
            proxy = candidate
    aware = _property(display, proxy or window, "XdndAware")
    if aware is None or len(aware) < 1:
        return None
    return aware[0], proxy


def find_drop_target(display, root_x, root_y, window=None):
    """(target, proxy, version): the first XDND-aware window on the path from
    the top-level window under the point down; WINDOW, if given, must be on
    that path (else something covers it)."""
    path = windows_at(display, root_x, root_y)
    if window is not None and window.id not in [w.id for w in path]:
        top = hex(path[0].id) if path else "the root window"
        raise DropError(f"window {window.id:#x} is not under ({root_x}, {root_y}): {top} is")
    for candidate in path:
        endpoint = _xdnd_endpoint(display, candidate)
        if endpoint:
            version, proxy = endpoint
            return candidate, proxy, version
    raise DropError(f"no XdndAware window under ({root_x}, {root_y})")


def window_point(display, window, x=None, y=None):
    """Screen coordinates of a point in WINDOW (default: its centre)."""
    geometry = window.get_geometry()
    x = geometry.width // 2 if x is None else x
    y = geometry.height // 2 if y is None else y
    if not (0 <= x < geometry.width and 0 <= y < geometry.height):
        raise DropError(f"point ({x}, {y}) lies outside window {window.id:#x} "
                        f"of {geometry.width}x{geometry.height}")
    root = display.screen().root
    spot = root.translate_coords(window, x, y)
    return spot.x, spot.y


class _DropSource:
    """One drag from an unmapped source window, served until it ends."""

    def __init__(self, display, paths, types, timeout):
        self.display = display
        self.atom = display.intern_atom
        self.payload = uri_list(paths)
        # One ChangeProperty carries the whole list: no INCR transfers here.
        limit = display.display.info.max_request_length * 4 - 64
        if len(self.payload) > limit:
            raise DropError(f"the URI list of {len(self.payload)} bytes exceeds one "
                            f"X request ({limit} bytes)")
        self.types = list(types)
        self.deadline = time.monotonic() + timeout
        self.timeout = timeout
        self.served = []
        root = display.screen().root
        self.window = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                         X.CopyFromParent, event_mask=X.PropertyChangeMask)

    def close(self):
        self.window.destroy()
        self.display.sync()

    def _server_time(self):
        """A real server timestamp, as selection ownership wants one."""
        self.window.change_property(self.atom("_XDND_DROP_TIME"), Xatom.STRING, 8, b"")
        self.display.flush()
        while True:
            event = self._next_event()
            if event.type == X.PropertyNotify and event.window.id == self.window.id:
                return event.time
            self._handle_other(event)

    def _next_event(self):
        while not self.display.pending_events():
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            select.select([self.display.fileno()], [], [], left)
        return self.display.next_event()

    def _send(self, destination, target, name, data):
        message = xevent.ClientMessage(window=target, client_type=self.atom(name),
                                       data=(32, (data + [0] * 5)[:5]))
        destination.send_event(message, event_mask=0)
        self.display.flush()

    def _serve(self, request):
        """Answers a SelectionRequest for XdndSelection from the URI list."""
        target = self.display.get_atom_name(request.target)
        prop = request.property or request.target  # obsolete requestors send None
        self.served.append(target)
        if target == "TARGETS":
            atoms = [self.atom(t) for t in self.types + ["TARGETS"]]
            request.requestor.change_property(prop, Xatom.ATOM, 32, atoms)
        elif target in self.types and target in URI_TEXT_TYPES:
            request.requestor.change_property(prop, request.target, 8, self.payload)
        else:
            prop = X.NONE
        reply = xevent.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(reply, event_mask=0)
        self.display.flush()

    def _handle_other(self, event):
        if event.type == X.SelectionRequest and event.selection == self.atom("XdndSelection"):
            self._serve(event)
        elif event.type == X.SelectionClear and event.atom == self.atom("XdndSelection"):
            raise DropError("another client took the XdndSelection during the drop")

    def _wait_for(self, name, target):
        """The next XDND message NAME from TARGET, serving requests meanwhile."""
        while True:
            event = self._next_event()
            if (event.type == X.ClientMessage
                    and event.client_type == self.atom(name)
                    and event.data[1][0] == target.id):
                return event.data[1]
            self._handle_other(event)

    def drop(self, target, proxy, version, root_x, root_y, accept_wait):
        """Runs Enter, Position (until accepted) and Drop; waits for Finished."""
        version = min(version, XDND_VERSION)
        if version < MIN_XDND_VERSION:
            raise DropError(f"window {target.id:#x} speaks XDND version {version}, "
                            f"{MIN_XDND_VERSION} or later is needed")
        started = time.monotonic()
        destination = proxy or target
        leave = [self.window.id]
        try:
            stamp = self._server_time()
            self._enter(destination, target, version, stamp)
            position = [self.window.id, 0, (root_x << 16) | root_y, stamp,
                        self.atom("XdndActionCopy")]
            accept_until = time.monotonic() + accept_wait
            while True:
                self._send(destination, target, "XdndPosition", position)
                status = self._wait_for("XdndStatus", target)
                if status[1] & 1:
                    break
                # Not (yet) accepted: hover on for a while, as a user would.
                if time.monotonic() >= accept_until:
                    self._send(destination, target, "XdndLeave", leave)
                    raise DropError(f"window {target.id:#x} refused the drop "
                                    f"at ({root_x}, {root_y})")
                time.sleep(0.05)
            self._send(destination, target, "XdndDrop", [self.window.id, 0, stamp])
            finished = self._wait_for("XdndFinished", target)
        except TimeoutError:
            self._send(destination, target, "XdndLeave", leave)
            raise DropError(f"window {target.id:#x} did not answer "
                            f"within {self.timeout:g} s") from None
        if version >= 5 and not finished[1] & 1:
            raise DropError(f"window {target.id:#x} finished the drop without accepting it")
        action = self.display.get_atom_name(finished[2]) if version >= 5 and finished[2] else None
        return DropResult(target.id, proxy.id if proxy else None, version, root_x, root_y,
                          action, tuple(self.served), time.monotonic() - started)

    def _enter(self, destination, target, version, stamp):
        """Owns the XdndSelection and announces the offered types."""
        type_atoms = [self.atom(t) for t in self.types]
        more_types = len(type_atoms) > 3
        if more_types:
            self.window.change_property(self.atom("XdndTypeList"), Xatom.ATOM, 32, type_atoms)
        self.window.set_selection_owner(self.atom("XdndSelection"), stamp)
        if self.display.get_selection_owner(self.atom("XdndSelection")).id != self.window.id:
            raise DropError("could not own the XdndSelection")
        inline_types = [] if more_types else type_atoms
        self._send(destination, target, "XdndEnter",
                   [self.window.id, (version << 24) | int(more_types)] + inline_types)


def drop_files(paths, window=None, title=None, at=None, point=None,
               types=DEFAULT_TYPES, timeout=10.0, accept_wait=3.0, display_name=None):
    """Drops PATHS (Unix paths) onto a window given by XID (WINDOW), by TITLE,
    or onto the top-level window under the screen point AT. POINT is (x, y)
    in the window (default: centre). Returns a DropResult; raises DropError."""
    if not paths:
        raise DropError("nothing to drop")
    if sum(choice is not None for choice in (window, title, at)) != 1:
        raise DropError("give exactly one of window, title, at")
    display = xdisplay.Display(display_name)
    # A requestor or target may vanish mid-drop; what counts is whether the
    # target finishes the drop, so X errors of sent events stay quiet.
    display.set_error_handler(lambda error, request: None)
    source = None
    try:
        if title is not None:
            found = find_window_by_title(display, title)
            if found is None:
                raise DropError(f"no viewable window is titled {title!r}")
        elif window is not None:
            found = display.create_resource_object("window", int(window))
        else:
            found = None
        if found is not None:
            try:
                root_x, root_y = window_point(display, found, *(point or (None, None)))
            except xerror.BadWindow:
                raise DropError(f"no window {found.id:#x}") from None
        else:
            root_x, root_y = at
        target, proxy, version = find_drop_target(display, root_x, root_y, found)
        source = _DropSource(display, paths, types, timeout)
        return source.drop(target, proxy, version, root_x, root_y, accept_wait)
    finally:
        if source is not None:
            source.close()
        display.close()


def _parse_args(argv):
    parser = argparse.ArgumentParser(description="Drop files onto an X window by XDND.")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--window", type=lambda s: int(s, 0), metavar="XID")
    where.add_argument("--title", metavar="TITLE")
    where.add_argument("--at", type=int, nargs=2, metavar=("X", "Y"),
                       help="screen point; drops onto the top-level window there")
    parser.add_argument("--x", type=int, help="point in the window (default: centre)")
    parser.add_argument("--y", type=int)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--type", action="append", dest="types", metavar="MIME",
                        help=f"offered type, repeatable (default: {' '.join(DEFAULT_TYPES)})")
    parser.add_argument("paths", nargs="+", metavar="PATH")
    args = parser.parse_args(argv)
    if (args.x is None) != (args.y is None):
        parser.error("--x and --y go together")
    if args.at and args.x is not None:
        parser.error("--x/--y are a point in a window; --at is already a screen point")
    return args


def main(argv=None):
    args = _parse_args(argv)
    point = (args.x, args.y) if args.x is not None else None
    try:
        result = drop_files(args.paths, window=args.window, title=args.title, at=args.at,
                            point=point, types=args.types or DEFAULT_TYPES, timeout=args.timeout)
    except (DropError, xerror.DisplayError) as failure:
        print(f"xdnd_drop: {failure}", file=sys.stderr)
        return 1
    print(f"xdnd_drop: {len(args.paths)} path(s) dropped on {result.target:#x} "
          f"at ({result.root_x}, {result.root_y}), {result.action or 'no action'}, "
          f"{result.seconds:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

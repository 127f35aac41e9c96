"""Every header an object of the program or of the layer was compiled from is
one its place allows, whatever path, macro or link led the compiler to it.

Reads what ninja recorded of each compilation (`ninja -t deps`), resolves each
header to the file itself, and checks it against the layer's ranks:
  - the program (its folders in src/) uses its own headers and the layer's
    public ones (those directly in a folder, and forms.h), nothing of the
    decoder or of Qt;
  - a folder of the layer uses its own headers of every kind, and the public
    and native ones of the folders below it; the decoder uses no Qt.
Headers from outside the source tree, other than Qt's, are the compiler's
and the system's and may be used by all.

Arguments: the build folder, the ninja program, the source folder, Qt's
header folder, then "<user>=<object>;<object>..." for each group of objects,
where a user is "program" or a folder of the layer.
"""
import os
import subprocess
import sys

from check_layer_graph import RANK

# The decoder sits in the pictures folder; every other folder directly in src/platform.
FOLDER_PATHS = {name: ("pictures/bmp" if name == "bmp" else name) for name in RANK}
# The folders whose public headers the program sees: all but the decoder, which
# is read through LoadPicture.
FACE = set(RANK) - {"bmp"}


def place(path, sources):
    """(folder, kind) of a file of the layer, ("program", None) for one of the
    program's, ("tree", None) for any other file of the source tree, None for
    a file outside it."""
    rel = os.path.relpath(path, sources)
    if rel.startswith(".."):
        return None
    parts = rel.split(os.sep)
    if parts[0] != "src":
        return ("tree", None)
    if parts[1] != "platform":
        return ("program", None)
    inside = "/".join(parts[2:-1])
    for name, folder in FOLDER_PATHS.items():
        if inside == folder:
            return (name, "public")
        for kind in ("native", "internal"):
            if inside == f"{folder}/{kind}":
                return (name, kind)
    return ("platform", "/".join(parts[2:]))


def refusal(user, header, sources, qt):
    """Why `user` may not use `header`, or None."""
    if os.path.commonpath([header, qt]) == qt:
        return "Qt" if user in ("program", "bmp") else None
    where = place(header, sources)
    if where is None:
        return None
    folder, kind = where
    if user == "program":
        if folder == "program" or (folder in FACE and kind == "public") or where == ("platform", "forms.h"):
            return None
        return "not on the layer's public face"
    if folder == user:
        return None
    if folder in RANK and RANK[folder] < RANK[user] and kind in ("public", "native"):
        return None
    return f"not offered to {user}"


def read_deps(build, ninja, objects):
    """{object: [file, ...]} as ninja recorded them, the source first."""
    names = [os.path.relpath(o, build) for o in objects]
    out = subprocess.run([ninja, "-C", build, "-t", "deps", *names], check=True, capture_output=True,
                         text=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if line.startswith("    ") and current is not None:
            deps[current].append(os.path.realpath(os.path.join(build, line.strip())))
        elif line.strip():
            name, _, state = line.partition(": ")
            current = os.path.normpath(os.path.join(build, name))
            deps[current] = [] if state.endswith("(VALID)") else None
            if deps[current] is None:
                current = None
    return deps


def shown(path, sources):
    rel = os.path.relpath(path, sources)
    return path if rel.startswith("..") else rel


def main(build, ninja, sources, qt, *users):
    sources, qt = os.path.realpath(sources), os.path.realpath(qt)
    faults, objects, headers = [], 0, set()
    for argument in users:
        user, _, listed = argument.partition("=")
        if user != "program" and user not in RANK:
            raise SystemExit(f"not a user of headers: {argument}")
        wanted = [os.path.normpath(o) for o in listed.split(";") if o]
        deps = read_deps(build, ninja, wanted)
        for obj in wanted:
            used = deps.get(obj)
            if used is None:
                faults.append(f"{obj}: no record of its headers that is up to date; build it first")
                continue
            objects += 1
            for header in used[1:]:
                headers.add(header)
                why = refusal(user, header, sources, qt)
                if why:
                    faults.append(f"{os.path.relpath(obj, build)}: {shown(header, sources)} ({why})")
    if faults:
        print("headers used where they are not offered:")
        for fault in faults:
            print("  " + fault)
        return 1
    print(f"{objects} objects, {len(headers)} headers: each used where it is offered")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

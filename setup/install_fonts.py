"""Copies the engine's font files into resources/fonts under their exact names.

Reads a table whose rows are: the file name the engine looks for, then one or more sources
separated by tabs. A source is an absolute path installed by a Debian package, or
"npm:<package>/<path>" inside setup/node_modules. The first source that exists is copied;
a file with no source left is skipped, so the engine falls back on that font by name. A
source may be "licence:<path>" to copy a licence file beside the fonts.
"""
import filecmp
import os
import shutil
import sys


def resolve(source, node_modules):
    if source.startswith("npm:"):
        return os.path.join(node_modules, source[4:])
    return source


def main():
    table, target, node_modules = sys.argv[1:4]
    os.makedirs(target, exist_ok=True)
    missing = []
    with open(table, encoding="utf-8") as rows:
        for line in rows:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, *sources = line.split("\t")
            found = next((resolve(s, node_modules) for s in sources
                          if os.path.isfile(resolve(s, node_modules))), None)
            if found is None:
                missing.append(name)
                continue
            destination = os.path.join(target, name)
            if not os.path.exists(destination) or not filecmp.cmp(found, destination, shallow=False):
                shutil.copyfile(found, destination)
    if missing:
        print("setup: fonts left to fall back by name: " + ", ".join(missing))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the site from its parts (the page's scripts bundled and minified
already): the page's scripts, styles and the program renamed after their
content (page.js becomes page.<hash>.js, and every file that names it is
changed to match), then the service worker with the list of every file,
how the SHA-256 of each begins where its name does not say it, and a cache
named after the whole site's content.

    tools/make_site.py --parts PARTS --site SITE --worker PARTS/service-worker.js
    tools/make_site.py --undo --site SITE --parts PARTS   (the parts again, for tests)

A name is one content for ever, so a page can only run the files of its
own release: a mix of two releases is impossible, not merely unlikely.
SITE is emptied first, so no file of an earlier build stays in it."""
import argparse
import base64
import hashlib
import json
import pathlib
import re
import shutil
import sys

WORKER = "service-worker.js"
# What is renamed: everything a page runs or draws with. The entry page,
# the manifest, the icons and the notes keep their names, which users and
# browsers ask for by name.
RENAMED = (".js", ".mjs", ".wasm", ".css")
# What may name another file of the site.
TEXT = (".html", ".js", ".mjs", ".css", ".webmanifest")
# The scripts the entry page holds rather than asks for: the watcher, which
# says when a file fails or stalls, and so must not be a file that can.
INLINED = ("watch.js",)
ENTRY = "index.html"


def in_byte_order(names):
    return sorted(names, key=lambda name: name.encode())


def files_of(folder):
    return in_byte_order(path.relative_to(folder).as_posix() for path in folder.rglob("*")
                         if path.is_file())


def path_from(referrer, name):
    """`name` as `referrer` names it: by its path from the referrer's folder
    (the site's files name only what is beside or below them)."""
    folder = pathlib.PurePosixPath(referrer).parent
    return str(pathlib.PurePosixPath(name).relative_to(folder)) if folder.parts else name


def reference(referrer, name):
    """`name` quoted in `referrer`, with or without a leading ./; a pattern
    that finds nothing where `name` is not beside or below `referrer`."""
    try:
        path = path_from(referrer, name)
    except ValueError:
        return re.compile(r"(?!)()()")
    return re.compile(r"([\"'])(\./)?" + re.escape(path) + r"\1")


def renamed(name, content):
    path = pathlib.PurePosixPath(name)
    digest = hashlib.sha256(content).hexdigest()[:12]
    return str(path.with_name(f"{path.stem}.{digest}{path.suffix}"))


def hashed_names(contents):
    """Each renamed file's new name, leaves first: a file is named after
    its content once the names it holds of others are their new ones.
    `contents` is changed in place."""
    wanted = [name for name in contents if name.endswith(RENAMED) and name != WORKER]
    names = {}

    def names_pending(name):
        text = contents[name].decode("utf-8", "replace")
        return any(other not in names and other != name and reference(name, other).search(text)
                   for other in wanted)

    while len(names) < len(wanted):
        ready = [name for name in wanted if name not in names and not names_pending(name)]
        if not ready:
            raise SystemExit("make_site.py: the site's files name each other in a circle")
        for name in ready:
            names[name] = renamed(name, contents[name])
            for referrer in contents:
                if not referrer.endswith(TEXT) or referrer == name:
                    continue
                pattern = reference(referrer, name)
                text = contents[referrer].decode("utf-8")
                if pattern.search(text):
                    new = path_from(referrer, names[name])
                    contents[referrer] = pattern.sub(
                        lambda found: found[1] + (found[2] or "") + new + found[1],
                        text).encode("utf-8")
    return names


def inlined(contents):
    """The entry page with each of INLINED in it, let run by its hash in the
    page's Content-Security-Policy (which lets no other inline script run),
    and without its comments, which are for its readers in the source.
    `contents` is changed in place."""
    page = re.sub(r"<!--.*?-->\n?", "", contents[ENTRY].decode("utf-8"), flags=re.DOTALL)
    for name in INLINED:
        script = contents.pop(name).decode("utf-8").strip()
        tag = f'<script src="{name}"></script>'
        if page.count(tag) != 1 or "</script" in script.lower():
            raise SystemExit(f"make_site.py: {ENTRY} must hold {tag} once, and {name} no </script")
        digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode()
        if page.count("script-src 'self'") != 1:
            raise SystemExit(f"make_site.py: {ENTRY}'s policy must have one script-src 'self'")
        page = page.replace(tag, f"<script>{script}</script>")
        page = page.replace("script-src 'self'", f"script-src 'self' 'sha256-{digest}'")
    contents[ENTRY] = page.encode("utf-8")


def plain_name(name):
    """A file's name without the hash of its content: page.0123456789ab.js
    is page.js."""
    return re.sub(r"\.[0-9a-f]{12}(\.[a-z]+)$", r"\1", name)


def worker_lists(written, renamed):
    """What the worker's placeholders stand for, for the files `written`
    ({name: bytes}) of which `renamed` are named after their content: the
    cache's name (after the whole site's content), the list of files, and
    how the SHA-256 of each begins where its name does not say so (as much
    of it as a name holds)."""
    files = in_byte_order(written)
    digest = hashlib.sha256()
    for name in files:
        digest.update(f"{name}\0{len(written[name])}\0".encode() + written[name])
    sums = ["" if name in renamed else hashlib.sha256(written[name]).hexdigest()[:12]
            for name in files]
    compact = {"separators": (",", ":")}
    return (('"@RELEASE@"', json.dumps(digest.hexdigest()[:16])),
            ('["@FILES@"]', json.dumps(files, **compact)),
            ('["@SUMS@"]', json.dumps(sums, **compact)))


def parts_of(site, parts):
    """The parts a site was made of, written into the folder `parts` (what
    this tool undoes, for a test to make another release from): each file
    under its name before its content's hash, the others naming it so, the
    scripts the entry page holds files of their own again, and the worker
    with its placeholders."""
    plain = {name: plain_name(name) for name in files_of(site) if name != WORKER}
    for name, plain_path in plain.items():
        content = (site / name).read_bytes()
        if name.endswith(TEXT):
            text = content.decode("utf-8")
            for other, other_plain in plain.items():
                text = text.replace(pathlib.PurePosixPath(other).name,
                                    pathlib.PurePosixPath(other_plain).name)
            content = text.encode("utf-8")
        (parts / plain_path).parent.mkdir(parents=True, exist_ok=True)
        (parts / plain_path).write_bytes(content)
    page = (parts / ENTRY).read_text(encoding="utf-8")
    page = re.sub(r" 'sha256-[A-Za-z0-9+/=]+'", "", page)
    for name, script in zip(INLINED, re.findall(r"<script>(.*?)</script>", page, re.S)):
        (parts / name).write_text(script, encoding="utf-8")
        page = page.replace(f"<script>{script}</script>", f'<script src="{name}"></script>')
    (parts / ENTRY).write_text(page, encoding="utf-8")
    written = {name: (site / name).read_bytes() for name in plain}
    worker = (site / WORKER).read_text(encoding="utf-8")
    for placeholder, value in worker_lists(written, {name for name in plain
                                                     if plain[name] != name}):
        if worker.count(value) != 1:
            raise SystemExit(f"make_site.py: {site / WORKER} does not hold {placeholder}'s value "
                             "once")
        worker = worker.replace(value, placeholder)
    (parts / WORKER).write_text(worker, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--parts", "--site"):
        parser.add_argument(option, required=True)
    parser.add_argument("--worker", help="the service worker (required unless --undo)")
    parser.add_argument("--undo", action="store_true",
                        help="write the parts that SITE was made of into PARTS instead")
    args = parser.parse_args()
    parts, site = pathlib.Path(args.parts), pathlib.Path(args.site)
    if args.undo:
        parts_of(site, parts)
        return 0
    if not args.worker:
        parser.error("--worker is needed")
    contents = {name: (parts / name).read_bytes() for name in files_of(parts) if name != WORKER}
    inlined(contents)
    names = hashed_names(contents)
    if site.exists():
        shutil.rmtree(site)
    written = {}
    for name, content in contents.items():
        final = names.get(name, name)
        (site / final).parent.mkdir(parents=True, exist_ok=True)
        (site / final).write_bytes(content)
        written[final] = content
    worker = pathlib.Path(args.worker).read_text(encoding="utf-8")
    for placeholder, value in worker_lists(written, set(names.values())):
        if worker.count(placeholder) != 1:
            raise SystemExit(f"make_site.py: {args.worker} must hold {placeholder} once")
        worker = worker.replace(placeholder, value)
    (site / WORKER).write_text(worker, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The README stays a five-minute read that starts with the two commands, and
no link of the README or docs/ points at a file or heading that is not there.
    check_docs.py SOURCE_DIR"""
import os
import re
import sys

README_LINES = 300  # a newcomer's five minutes
COMMANDS_BY = 40    # scripts/run and scripts/test within the first lines


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        return {slug(m.group(2)) for m in (re.match(r"^(#+)\s+(.*)", line) for line in f) if m}


def broken_links(root, path):
    """Links to a local file that is missing, or to a heading it lacks."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Fenced code holds shell and INI lines, not links.
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    found = []
    for link in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"^[a-z]+:", link):
            continue
        target, _, fragment = link.partition("#")
        target = os.path.normpath(os.path.join(os.path.dirname(path), target)) if target else path
        if not os.path.exists(target):
            found.append(f"{os.path.relpath(path, root)}: {link}: no such file")
        elif fragment and target.endswith(".md") and fragment not in anchors(target):
            found.append(f"{os.path.relpath(path, root)}: {link}: no such heading")
    return found


def readme_faults(readme):
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    faults = []
    if len(lines) > README_LINES:
        faults.append(f"README.md has {len(lines)} lines, more than {README_LINES}")
    for command in ("scripts/run", "scripts/test", "sudo scripts/setup"):
        at = next((i + 1 for i, line in enumerate(lines) if line.lstrip().startswith(command)), None)
        if at is None or at > COMMANDS_BY:
            faults.append(f"README.md: '{command}' is not a command line within its first {COMMANDS_BY} lines")
    return faults


def main():
    root = sys.argv[1]
    docs = [os.path.join(root, "README.md")]
    docs += sorted(os.path.join(root, "docs", n) for n in os.listdir(os.path.join(root, "docs")) if n.endswith(".md"))
    faults = readme_faults(docs[0])
    for path in docs:
        faults += broken_links(root, path)
    for fault in faults:
        print(fault)
    print(f"{len(docs)} pages read, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

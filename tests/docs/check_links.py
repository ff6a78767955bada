#!/usr/bin/env python3
"""Checks the links of README.md and docs/*.md.

Every relative link and image must name a file or folder that exists, and every
#anchor must name a heading of the page it points into (or of its own page), by the
anchors GitHub makes: the heading's text in lower case, punctuation dropped, spaces
turned into hyphens, a repeated heading numbered -1, -2, ... Links to other sites
(http:, https:, mailto:) are not followed. Text in code blocks and code spans is no link.

    tests/docs/check_links.py [ROOT]

prints one line per fault, FILE:LINE: what is wrong, and exits with 1 if there is any.
"""
import os
import re
import sys
from pathlib import Path

LINK = re.compile(r'!?\[[^\]]*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
FENCE = re.compile(r'^\s*(```|~~~)')
HEADING = re.compile(r'^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
CODE_SPAN = re.compile(r'(`+)((?:(?!\n[ \t]*\n).)+?)\1', re.S)
EXTERNAL = re.compile(r'^[a-zA-Z][a-zA-Z0-9+.-]*:')


def without_fences(text):
    """The text with the lines of fenced code blocks emptied, so line numbers stay."""
    fence = None
    lines = []
    for line in text.split('\n'):
        match = FENCE.match(line)
        if match and (fence is None or match.group(1) == fence):
            fence = match.group(1) if fence is None else None
            lines.append('')
        else:
            lines.append('' if fence else line)
    return lines


def without_code(text):
    """(line number, line) outside code: fences emptied, code spans (which may run over a
    line end, not over a blank line) blanked."""
    prose = '\n'.join(without_fences(text))
    prose = CODE_SPAN.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), prose)
    return enumerate(prose.split('\n'), 1)


def anchor(heading):
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # a link's text stays
    text = text.replace('`', '').lower()
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def anchors(path, cache):
    if path not in cache:
        seen = {}
        found = set()
        for line in without_fences(path.read_text(encoding='utf-8')):
            match = HEADING.match(line)
            if not match:
                continue
            base = anchor(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f'{base}-{count}')
        cache[path] = found
    return cache[path]


def check(root):
    faults = []
    cache = {}  # path: the anchors of its headings
    pages = [root / 'README.md'] + sorted((root / 'docs').glob('*.md'))
    for page in pages:
        if not page.exists():
            continue
        name = page.relative_to(root).as_posix()
        for number, line in without_code(page.read_text(encoding='utf-8')):
            for match in LINK.finditer(line):
                target = match.group(1)
                if not target or EXTERNAL.match(target):
                    continue
                file_part, _, fragment = target.partition('#')
                if file_part.startswith('/'):
                    path = root / file_part.lstrip('/')
                elif file_part:
                    path = page.parent / file_part
                else:
                    path = page
                if not path.exists():
                    faults.append(f'{name}:{number}: {target}: no such file')
                    continue
                if fragment and path.suffix == '.md' and path.is_file():
                    if fragment not in anchors(path.resolve(), cache):
                        faults.append(f'{name}:{number}: {target}: no heading with the anchor '
                                      f'#{fragment} in {os.path.relpath(path, root)}')
    return faults


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

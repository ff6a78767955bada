#!/usr/bin/env python3
"""What check_links.py must find and what it must let pass, on pages made for each case."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_links  # noqa: E402

PAGE = '''# Using it

## A program's own display, loop and end

## `Real6` and double

## Notes

## Notes

![picture](picture.png)
'''

# (a line of README.md, the fault expected for it or None)
CASES = [
    ('[page](docs/page.md)', None),
    ('[page](docs/none.md)', 'README.md:1: docs/none.md: no such file'),
    ('![picture](docs/picture.png)', None),
    ('![picture](docs/missing.png)', 'README.md:1: docs/missing.png: no such file'),
    ('[folder](docs/)', None),
    ('[own](docs/page.md#a-programs-own-display-loop-and-end)', None),
    ('[code](docs/page.md#real6-and-double)', None),
    ('[second of two](docs/page.md#notes-1)', None),
    ('[third of two](docs/page.md#notes-2)',
     'README.md:1: docs/page.md#notes-2: no heading with the anchor #notes-2 in docs/page.md'),
    ('[spaces kept](docs/page.md#a-program\'s-own-display-loop-and-end)',
     "README.md:1: docs/page.md#a-program's-own-display-loop-and-end: no heading with the anchor "
     "#a-program's-own-display-loop-and-end in docs/page.md"),
    ('[here](#top)', 'README.md:1: #top: no heading with the anchor #top in README.md'),
    ('[here](#top)\n\n# Top', None),
    ('[site](https://example.org/none.md)', None),
    ('`[in code](none.md)` and `two\nlines [x](none.md)`', None),
    ('```\n[in a block](none.md)\n```', None),
    ('text\n\n[on line three](none.md)', 'README.md:3: none.md: no such file'),
]


class CheckLinksTest(unittest.TestCase):
    def test_cases(self):
        for readme, expected in CASES:
            with self.subTest(readme=readme), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                (root / 'docs').mkdir()
                (root / 'docs' / 'page.md').write_text(PAGE, encoding='utf-8')
                (root / 'docs' / 'picture.png').write_bytes(b'')
                (root / 'README.md').write_text(readme + '\n', encoding='utf-8')
                self.assertEqual(check_links.check(root), [expected] if expected else [])

    def test_a_docs_page_is_checked_relative_to_its_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            (root / 'docs').mkdir()
            (root / 'README.md').write_text('# Top\n', encoding='utf-8')
            (root / 'docs' / 'a.md').write_text(
                '[up](../README.md#top)\n[beside](b.md)\n[wrong](docs/a.md)\n', encoding='utf-8')
            (root / 'docs' / 'b.md').write_text('', encoding='utf-8')
            self.assertEqual(check_links.check(root), ['docs/a.md:3: docs/a.md: no such file'])


if __name__ == '__main__':
    unittest.main()

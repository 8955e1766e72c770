#!/usr/bin/env python3
"""Checks the translation files: every message finished (none new to translate, none left from texts gone
from the code), and each translation keeping what the program relies on in its source: the placeholders
%1..%9, a mnemonic where the source has one, and the padding blanks at either end (the report's labels).
Usage: check_ts.py FILE.ts..."""
import html
import re
import sys

MESSAGE = re.compile(r'<message>\s*<source>(.*?)</source>\s*(?:<comment>.*?</comment>\s*)?(<translation[^>]*>.*?</translation>|<translation[^>]*/>)', re.S)
CONTEXT = re.compile(r'<context>\s*<name>(.*?)</name>(.*?)</context>', re.S)


def text(raw):
    raw = re.sub(r'<byte value="x([0-9a-fA-F]+)"/>', lambda m: chr(int(m.group(1), 16)), raw)
    return html.unescape(raw)


def mnemonics(s):
    return len(re.findall(r'(?<!&)&(?!&)[^&\s]', s))


def problems(path):
    found = []
    source = open(path, encoding='utf-8').read()
    count = 0
    for context in CONTEXT.finditer(source):
        name = context.group(1)
        for message in MESSAGE.finditer(context.group(2)):
            count += 1
            original = text(message.group(1))
            translation_xml = message.group(2)
            where = '%s: %s %r' % (path, name, original)
            kind = re.search(r'type="(\w+)"', translation_xml.split('>')[0])
            if kind:
                found.append('%s: %s' % (where, kind.group(1)))
                continue
            translated = text(re.sub(r'^<translation[^>]*>|</translation>$', '', translation_xml))
            if sorted(re.findall(r'%\d', original)) != sorted(re.findall(r'%\d', translated)):
                found.append('%s: placeholders differ in %r' % (where, translated))
            if mnemonics(original) != mnemonics(translated):
                found.append('%s: mnemonics differ in %r' % (where, translated))
            # Two blanks or more at an end are padding: the translation keeps as many.
            for end, pattern in (('leading', r'^ *'), ('trailing', r' *$')):
                blanks = len(re.search(pattern, original).group(0))
                if blanks >= 2 and len(re.search(pattern, translated).group(0)) != blanks:
                    found.append('%s: %s blanks differ in %r' % (where, end, translated))
    if count == 0:
        found.append('%s: no messages' % path)
    return found


def main():
    all_problems = [p for path in sys.argv[1:] for p in problems(path)]
    for p in all_problems:
        print(p)
    print('%d passed, %d failed' % (len(sys.argv[1:]) - len({p.split(':')[0] for p in all_problems}),
                                    len({p.split(':')[0] for p in all_problems})))
    return 1 if all_problems else 0


if __name__ == '__main__':
    sys.exit(main())

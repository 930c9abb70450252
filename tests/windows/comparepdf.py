#!/usr/bin/env python3
"""Compares the text of two PDFs word by word: the same words on the same pages at the same
places, within a tolerance in millimetres (pdftotext -bbox gives points).
    comparepdf.py A.pdf B.pdf [tolerance_mm]      exit 0 when they match, 1 with the differences"""
import re
import subprocess
import sys

PT_PER_MM = 72 / 25.4


def words(path):
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True, text=True).stdout
    pages = []
    for page in re.findall(r"<page [^>]*>(.*?)</page>", html, re.S):
        found = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', page)
        pages.append([(w, tuple(float(v) for v in box)) for *box, w in found])
    return pages


def main():
    a, b = sys.argv[1], sys.argv[2]
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 0.1
    pa, pb = words(a), words(b)
    problems = []
    if len(pa) != len(pb):
        problems.append(f"pages: {len(pa)} against {len(pb)}")
    total = 0
    worst = 0.0
    for n, (wa, wb) in enumerate(zip(pa, pb), 1):
        if [w for w, _ in wa] != [w for w, _ in wb]:
            problems.append(f"page {n}: the words differ: {[w for w, _ in wa][:10]} ... against {[w for w, _ in wb][:10]} ...")
            continue
        for (word, box_a), (_, box_b) in zip(wa, wb):
            total += 1
            off = max(abs(x - y) for x, y in zip(box_a, box_b)) / PT_PER_MM
            worst = max(worst, off)
            if off > tolerance:
                problems.append(f"page {n}: '{word}' {off:.3f} mm apart")
    if total == 0 and not problems:
        problems.append("no words to compare")
    print(f"{len(pa)} pages, {total} words, largest offset {worst:.4f} mm")
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

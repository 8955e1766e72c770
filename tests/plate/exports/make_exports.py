#!/usr/bin/python3
"""Writes the reader-export fixtures of tests/plate from samples/dnase.csv: the sample's plate as a plate
reader exports it (grids as CSV, TSV, semicolon CSV, UTF-16 "Unicode text" and xlsx; two wavelengths; two
plates in one file; a 384-well plate; saturation marks), its layout in both forms, and the long plate files
the exports must read as. Differences of readings are computed with Python's decimal module, independently
of the reader. From samples/potency-blocks.csv likewise a potency assay's export, its layout in both forms
with the assigned potencies and the design's labels, and the long plate file it must read as.
Run it from anywhere; it rewrites the files beside it (with the argument "potency" only the potency
assay's, which need no openpyxl). The xlsx files carry openpyxl's timestamps, so a new run changes their
bytes but not their cells.
"""
import csv
import sys
import zipfile
from decimal import Decimal
from pathlib import Path

HERE = Path(__file__).resolve().parent
SAMPLE = HERE.parent.parent.parent / "samples" / "dnase.csv"
ROWS = "ABCDEFGHIJKLMNOP"


def well_place(name):
    return ROWS.index(name[0]), int(name[1:]) - 1


def read_sample():
    with open(SAMPLE, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


SAMPLE_ROWS = read_sample()
PLATE = SAMPLE_ROWS[0]["plate"]
BY_PLACE = {well_place(r["well"]): r for r in SAMPLE_ROWS}


def filler(row, col):
    """A reading in a well the layout leaves empty (a reader reads the whole plate)."""
    return "0.0%d" % (40 + (row * 7 + col) % 10)


def reference(row, col):
    """The 630 nm reading of a well."""
    return "0.0%d" % (30 + (row * 12 + col) % 9)


def grid_lines(rows, cols, reading):
    """A block: the header of column numbers, then a row per letter."""
    lines = [[""] + [str(c + 1) for c in range(cols)]]
    for r in range(rows):
        lines.append([ROWS[r]] + [reading(r, c) for c in range(cols)])
    return lines


def sample_reading(r, c):
    return BY_PLACE[(r, c)]["response"] if (r, c) in BY_PLACE else filler(r, c)


def write_text(name, lines, delimiter=",", encoding="utf-8", bom=b""):
    text = "".join(delimiter.join(cells) + "\r\n" for cells in lines)
    (HERE / name).write_bytes(bom + text.encode(encoding))


def export_96():
    return [["Reader export", "2024-05-06"], [], [PLATE]] + grid_lines(8, 12, sample_reading) + [[], ["~End"]]


def layout_blocks(rows, cols, names=("kind", "sample", "dose", "dilution")):
    """The sample's layout as plate-shaped blocks, one per variable."""
    out = []
    fields = {"kind": "kind", "sample": "sample", "dose": "dose", "dilution": "dilution"}
    for variable in names:
        field = fields[variable] if variable in fields else variable
        block = grid_lines(rows, cols, lambda r, c: BY_PLACE[(r, c)][field] if (r, c) in BY_PLACE else "")
        block[0][0] = variable
        if out:
            out.append([])
        out += block
    return out


def long_file(name, plates):
    """plates: [(plate name, {place: response text})] with the sample's kinds, samples, doses, dilutions."""
    lines = [["plate", "well", "kind", "sample", "dose", "response", "dilution"]]
    for plate, responses in plates:
        for r in SAMPLE_ROWS:
            place = well_place(r["well"])
            lines.append([plate, r["well"], r["kind"], r["sample"], r["dose"], responses[place], r["dilution"]])
    write_text(name, lines)


def sample_responses(shift=Decimal(0)):
    return {well_place(r["well"]): str(Decimal(r["response"]) + shift) if shift else r["response"] for r in SAMPLE_ROWS}


def potency():
    """The blocks assay read at 450 nm on a 96-well plate (its wells A1-D6, the rest read too), its layout as
    blocks (the potency variables under their Chinese names) and in the long form, each with the design's line,
    the rows and columns labelled 1-4 and 1-6 besides; the expected plate file holds the same wells."""
    with open(SAMPLE.parent / "potency-blocks.csv", newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    by_place = {well_place(r["well"]): r for r in rows}
    for r in rows:
        place = well_place(r["well"])
        r["row"], r["column"] = str(place[0] + 1), str(place[1] + 1)
    plate = rows[0]["plate"]
    reading = lambda r, c: by_place[(r, c)]["response"] if (r, c) in by_place else filler(r, c)
    write_text("potency-blocks-export.csv", [["Reader export", "2024-05-07"], [], [plate]] + grid_lines(8, 12, reading))
    variables = [("kind", "kind"), ("sample", "sample"), ("dose", "dose"), ("assigned", "标示效价"),
                 ("block", "区组"), ("row", "行"), ("column", "列")]
    blocks = [["# design: blocks"]]
    for field, name in variables:
        block = grid_lines(8, 12, lambda r, c: by_place[(r, c)][field] if (r, c) in by_place else "")
        block[0][0] = name
        blocks += [[]] + block
    write_text("potency-blocks-layout.csv", blocks)
    fields = [field for field, _ in variables]
    write_text("potency-blocks-layout-long.csv",
               [["# design: blocks"], ["well"] + fields] + [[r["well"]] + [r[f] for f in fields] for r in rows])
    columns = ["plate", "well", "kind", "sample", "dose", "response", "assigned", "block", "row", "column"]
    write_text("potency-blocks-expected.csv", [columns] + [[r[c] for c in columns] for r in rows])


def main():
    if sys.argv[1:] == ["potency"]:
        potency()
        return
    import openpyxl

    # One 96-well plate in every text form.
    lines = export_96()
    write_text("dnase-96.csv", lines)
    write_text("dnase-96.tsv", lines, "\t")
    write_text("dnase-96-semicolon.csv", lines, ";")
    write_text("dnase-96-utf16le.txt", lines, "\t", "utf-16-le", b"\xff\xfe")
    write_text("dnase-96-utf16be.txt", lines, "\t", "utf-16-be", b"\xfe\xff")

    # The layout: blocks (English names) and the long form.
    write_text("dnase-layout.csv", layout_blocks(8, 12))
    long_layout = [["well", "kind", "sample", "dose", "dilution"]]
    long_layout += [[r["well"], r["kind"], r["sample"], r["dose"], r["dilution"]] for r in SAMPLE_ROWS]
    write_text("dnase-layout-long.csv", [["# model: 4pl"]] + long_layout)

    # The same plate as an xlsx export: numbers as number cells, a label and a footer as strings; a second
    # sheet whose grid holds a number with a decimal comma.
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Readings"
    for i, cells in enumerate(lines, start=1):
        for j, cell in enumerate(cells, start=1):
            if cell == "":
                continue
            try:
                sheet.cell(i, j, float(cell) if "." in cell else int(cell))
            except ValueError:
                sheet.cell(i, j, cell)
    bad = book.create_sheet("Bad sheet")
    for i, cells in enumerate(grid_lines(8, 12, sample_reading), start=2):
        for j, cell in enumerate(cells, start=1):
            if cell:
                bad.cell(i, j, cell if j == 1 or i == 2 else float(cell))
    bad.cell(6, 5, "0,45")  # D4
    book.save(HERE / "dnase-96.xlsx")

    # The layout as xlsx, Chinese variable names; an exclude block of FALSE cells (no well excluded).
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "布局"
    row = 1
    chinese = {"kind": "类型", "sample": "样品名", "dose": "浓度", "dilution": "稀释倍数"}
    for variable in ("kind", "sample", "dose", "dilution", "exclude"):
        sheet.cell(row, 1, chinese.get(variable, "排除"))
        for c in range(12):
            sheet.cell(row, c + 2, c + 1)
        for r in range(8):
            sheet.cell(row + 1 + r, 1, ROWS[r])
            for c in range(12):
                s = BY_PLACE.get((r, c))
                if s is None:
                    continue
                if variable == "exclude":
                    value = False if s["kind"] == "std" else None
                elif variable in ("dose", "dilution"):
                    value = float(s[variable]) if s[variable] else None
                else:
                    value = s[variable] or None
                if value is not None:
                    sheet.cell(row + 1 + r, c + 2, value)
        row += 10
    book.save(HERE / "dnase-layout.xlsx")

    # Two wavelengths: 450 nm readings are the sample's plus the 630 nm background.
    def at_450(r, c):
        return str(Decimal(sample_reading(r, c)) + Decimal(reference(r, c)))

    two = [[PLATE], ["450 nm"]] + grid_lines(8, 12, at_450) + [[], ["630 nm"]] + grid_lines(8, 12, reference)
    write_text("dnase-2wave.csv", two)
    long_file("dnase-2wave-expected.csv",
              [(PLATE + " 450 nm", {p: str(Decimal(at_450(*p)) - Decimal(reference(*p))) for p in BY_PLACE})])

    # Two plates in one file; the second reads 0.011 higher everywhere.
    def shifted(r, c):
        return str(Decimal(sample_reading(r, c)) + Decimal("0.011"))

    plates = [["Plate 1"]] + grid_lines(8, 12, sample_reading) + [[], ["Plate 2"]] + grid_lines(8, 12, shifted)
    write_text("dnase-plates.csv", plates)
    long_file("dnase-plates-expected.csv", [("Plate 1", sample_responses()), ("Plate 2", sample_responses(Decimal("0.011")))])

    # A 384-well plate holding the sample's wells at the same names, the rest read empty, and its layout.
    write_text("dnase-384.csv", [[PLATE]] + grid_lines(16, 24, lambda r, c: BY_PLACE[(r, c)]["response"] if (r, c) in BY_PLACE else ""))
    write_text("dnase-layout-384.csv", layout_blocks(16, 24))

    # Saturation marks: standard B7 and unknown D8 over the range, unnamed F5 too.
    marks = {(1, 6): "OVRFLW", (3, 7): "*", (5, 4): "Over"}
    write_text("dnase-marks.csv", [[PLATE]] + grid_lines(8, 12, lambda r, c: marks.get((r, c)) or sample_reading(r, c)))

    handmade()
    potency()


def write_zip(name, parts):
    with zipfile.ZipFile(HERE / name, "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            z.writestr(zipfile.ZipInfo(part, (1980, 1, 1, 0, 0, 0)), text)


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE = "http://schemas.openxmlformats.org/package/2006/relationships"


def handmade():
    """Spreadsheet XML that openpyxl does not write: shared strings with rich-text and phonetic runs, a
    namespace prefix, an absolute relationship target, a cell without its reference, an exponent, an error
    value, a formula's cached text and a boolean. A 6-well block (2 x 3) at B3:D5 named "Plate 1 450 nm"."""
    strings = ["450 nm", None, "A", "B", "OVRFLW", "TRUE?"]
    items = []
    for s in strings:
        if s is None:
            items.append('<x:si><x:r><x:t>Pla</x:t></x:r><x:r><x:rPr/><x:t xml:space="preserve">te 1</x:t></x:r>'
                         '<x:rPh sb="0" eb="1"><x:t>ignored</x:t></x:rPh></x:si>')
        else:
            items.append("<x:si><x:t>%s</x:t></x:si>" % s)
    sst = '<x:sst xmlns:x="%s" count="6" uniqueCount="6">%s</x:sst>' % (MAIN, "".join(items))
    sheet = ('<x:worksheet xmlns:x="%s"><x:sheetData>'
             '<x:row r="1"><x:c r="A1" t="s"><x:v>1</x:v></x:c></x:row>'
             '<x:row r="2"><x:c r="A2" t="str"><x:f>"450"&amp;" nm"</x:f><x:v>450 nm</x:v></x:c></x:row>'
             '<x:row r="3"><x:c r="B3"><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c><x:c r="D3" t="n"><x:v>3</x:v></x:c></x:row>'
             '<x:row r="4"><x:c r="A4" t="s"><x:v>2</x:v></x:c><x:c r="B4"><x:v>0.5</x:v></x:c>'
             '<x:c r="C4" t="e"><x:v>#N/A</x:v></x:c><x:c r="D4"><x:v>4.4999999999999998E-2</x:v></x:c></x:row>'
             '<x:row r="5"><x:c r="A5" t="s"><x:v>3</x:v></x:c><x:c r="B5" t="s"><x:v>4</x:v></x:c>'
             '<x:c r="C5" s="3"/><x:c r="D5" t="inlineStr"><x:is><x:t>1.25</x:t></x:is></x:c></x:row>'
             '<x:row r="7"><x:c r="A7" t="b"><x:v>1</x:v></x:c><x:c r="B7" t="s"><x:v>5</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>' % MAIN)
    write_zip("handmade.xlsx", [
        ("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
        ("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                        'Target="xl/workbook.xml"/></Relationships>' % (PACKAGE, RELS)),
        ("xl/workbook.xml", '<x:workbook xmlns:x="%s" xmlns:r="%s"><x:sheets>'
                            '<x:sheet name="Plate 1" sheetId="1" r:id="rId7"/></x:sheets></x:workbook>' % (MAIN, RELS)),
        ("xl/_rels/workbook.xml.rels",
         '<Relationships xmlns="%s"><Relationship Id="rId7" Type="%s/worksheet" Target="/xl/worksheets/data.xml"/>'
         '<Relationship Id="rId8" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
         % (PACKAGE, RELS, RELS)),
        ("xl/sharedStrings.xml", sst),
        ("xl/worksheets/data.xml", sheet),
    ])
    # An archive that is no workbook (as an OpenDocument spreadsheet is).
    write_zip("not-a-workbook.xlsx", [("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
                                      ("content.xml", "<office:document-content/>")])


if __name__ == "__main__":
    main()

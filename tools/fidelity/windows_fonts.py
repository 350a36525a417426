"""Writes copies of the Liberation fonts under the names Windows has (Arial,
Times New Roman, Courier New) into a folder, for the real-file report's Wine
prefix. Liberation is metric-compatible with those families, and a browser
on Linux draws them with Liberation (fontconfig's aliases), so with these
copies both sides draw the same faces. Needs fontTools (Debian's
python3-fonttools).
  windows_fonts.py LIBERATION-FOLDER OUTPUT-FOLDER"""
import pathlib
import sys

from fontTools.ttLib import TTFont

STYLES = [("Regular", "", ""), ("Bold", "bd", "Bold"), ("Italic", "i", "Italic"),
          ("BoldItalic", "bi", "Bold Italic")]
# Liberation family, Windows family, file stem and PostScript stem.
FAMILIES = [("LiberationSans", "Arial", "arial", "Arial"),
            ("LiberationSerif", "Times New Roman", "times", "TimesNewRomanPS"),
            ("LiberationMono", "Courier New", "cour", "CourierNewPS")]


def renamed(source, family, style, postscript):
    font = TTFont(source)
    full = family if style == "Regular" else f"{family} {style}"
    names = {1: family, 2: style, 3: f"{full} (Liberation renamed for a test)", 4: full,
             6: postscript}
    table = font["name"]
    table.names = [record for record in table.names if record.nameID not in (16, 17)]
    for record in table.names:
        if record.nameID in names:
            record.string = names[record.nameID]
    return font


def main():
    liberation, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    output.mkdir(parents=True, exist_ok=True)
    for source_family, family, stem, ps_stem in FAMILIES:
        for source_style, suffix, style in STYLES:
            ps_style = "" if source_style == "Regular" else "-" + source_style
            postscript = f"{ps_stem}{ps_style}MT"
            font = renamed(liberation / f"{source_family}-{source_style}.ttf", family,
                           style or "Regular", postscript)
            font.save(output / f"{stem}{suffix}.ttf")


main()

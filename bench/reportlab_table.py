#!/usr/bin/env python3
# The comparison for bench/run-convert: the same table content (pages of rows of
# bordered text cells "Cell N") drawn with ReportLab's canvas.
import sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

out, pages, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
width, height = A4
cell_w, cell_h = 180.0, 9.0
c = canvas.Canvas(out, pagesize=A4)
c.setAuthor("Quorvel")
index = 0
for page in range(pages):
    c.setFont("Helvetica", 7)
    c.setLineWidth(0.75)
    for r in range(rows):
        y = height - 20 - (r + 1) * cell_h
        for k in range(cols):
            x = 20 + k * cell_w
            c.rect(x, y, cell_w, cell_h, stroke=1, fill=0)
            c.drawString(x + 2, y + 2, "Cell %d" % index)
            index += 1
    c.showPage()
c.save()

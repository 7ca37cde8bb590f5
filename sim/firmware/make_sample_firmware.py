#!/usr/bin/env python3
"""Writes the sample firmware text for the simulated kind-3 servo.

The bytes are our own: a counter run through a small linear congruential
generator, so the text is the same on every run. The build packs the text
with sfwtool into a firmware file the demo can flash.

    sim/firmware/make_sample_firmware.py > sim/firmware/sample-sim-k3.txt
"""

import sys

MODULE_CODE = (0x33, 0x01)  # what the simulated boot loader reports
MODEL = "SIM K3"            # the simulated kind-3 servo's name
SIZE = 2048                 # two 1 KiB pages, erased first
LINE = 16


def hex_line(address, record_type, data):
    body = [len(data), address >> 8, address & 0xFF, record_type] + list(data)
    checksum = (0x100 - sum(body) & 0xFF) & 0xFF
    return ":" + "".join("%02X" % b for b in body + [checksum])


def main():
    out = sys.stdout
    # Positions 2 to 5 the module code, 6 to 13 the model, "@" the marker.
    out.write("@%02X%02X%-8s sample firmware for the simulator\r\n" % (MODULE_CODE + (MODEL,)))
    out.write("$%02X%02X\r\n" % (0, SIZE // 1024 - 1))
    out.write(hex_line(0, 4, [0, 0]) + "\r\n")
    state = 0x1234
    for address in range(0, SIZE, LINE):
        data = []
        for _ in range(LINE):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            data.append(state >> 16 & 0xFF)
        out.write(hex_line(address, 0, data) + "\r\n")
    out.write(hex_line(0, 1, []) + "\r\n")


if __name__ == "__main__":
    main()

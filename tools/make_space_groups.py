#!/usr/bin/env python3
"""Writes data/Finsgrn.dat, the space-group data file of the program, from gemmi's table of
space-group settings (the C++ header gemmi/symmetry.hpp of the Debian package gemmi-dev).

Usage: tools/make_space_groups.py [path/to/symmetry.hpp] [output file]
Defaults: /usr/include/gemmi/symmetry.hpp and data/Finsgrn.dat beside this folder.

The file is a sequence of fixed records of 3940 bytes, one per setting of the International
Tables vol. B list (the first 530 entries of gemmi's table, in its order). Texts are
length-prefixed (one length byte, then the characters); every byte not listed stays 0.

  offset  width  content
       0  int32  entry number (1, 2, ... in file order), little endian
       4  int32  space-group number 1..230, little endian
      12  1+32   full Hermann-Mauguin symbol with the setting ("P 1 21/c 1", "F d -3 m:1")
      45  1+16   short symbol without blanks ("P21/c", "Fm-3m")
      62  1+16   short symbol in upper case with blanks ("P 21/C", "F M -3 M"); starts with
                 the lattice centring
      79  1+33   short symbol in upper case without blanks, followed by the setting letter:
                 S origin choice 1, Z origin choice 2, H hexagonal axes, R rhombohedral axes
                 ("FD-3MS", "R-3MH"); no letter for groups with a single setting
     113  byte   crystal system: 0 triclinic, 1 monoclinic, 2 orthorhombic, 3 tetragonal,
                 4 trigonal, 5 hexagonal, 6 cubic
     149  byte   1 for the trigonal groups with a rhombohedral lattice (R), else 0
     179  byte   1 for a standard setting (the reference setting of the number and its other
                 origin choice or axes), 0 for the other settings
"""
import os
import re
import struct
import sys

RECORD_SIZE = 3940
ITB_ENTRIES = 530  # gemmi: "First 530 entries in the same order as in SgInfo, sgtbx and ITB."

ENTRY_RE = re.compile(
    r'^\s*\{\s*(\d+)\s*,\s*(\d+)\s*,\s*"([^"]*)"\s*,\s*(0|\'.\')\s*,\s*"([^"]*)"\s*,'
    r'\s*"((?:[^"\\]|\\.)*)"\s*,\s*(\d+)\s*\}')

SUFFIX = {'1': 'S', '2': 'Z', 'H': 'H', 'R': 'R'}


def read_table(header):
    """The entries of gemmi's main table: (number, hm, ext, hall, basisop index)."""
    entries = []
    in_main = False
    with open(header, encoding='utf-8') as f:
        for line in f:
            if 'Tables_<Dummy>::main[' in line and '=' in line:
                in_main = True
                continue
            if not in_main:
                continue
            if line.strip().startswith('};'):
                break
            m = ENTRY_RE.match(line)
            if m:
                ext = '' if m.group(4) == '0' else m.group(4)[1]
                entries.append((int(m.group(1)), m.group(3).strip(), ext, m.group(6), int(m.group(7))))
    return entries


def short_symbol(hm):
    """The short symbol of a full one: "P 1 21/c 1" gives "P 21/c" (the b-unique monoclinic
    form); every other symbol stays as it is."""
    if len(hm) > 6 and hm[2] == '1' and hm.endswith(' 1'):
        return hm[0] + hm[3:-2]
    return hm


def crystal_system(number):
    for code, last in enumerate((2, 15, 74, 142, 167, 194, 230)):
        if number <= last:
            return code
    raise ValueError(number)


def text_field(text, width):
    data = text.encode('ascii')
    if len(data) > width:
        raise ValueError('text too long for its field: %r' % text)
    return bytes([len(data)]) + data


def make_record(entry_number, number, hm, ext, standard):
    short = short_symbol(hm)
    full = hm + (':' + ext if ext else '')
    with_setting = short.replace(' ', '').upper() + SUFFIX.get(ext, '')
    record = bytearray(RECORD_SIZE)
    struct.pack_into('<ii', record, 0, entry_number, number)
    for offset, width, text in ((12, 32, full), (45, 16, short.replace(' ', '')),
                                (62, 16, short.upper()), (79, 33, with_setting)):
        field = text_field(text, width)
        record[offset:offset + len(field)] = field
    record[113] = crystal_system(number)
    record[149] = 1 if crystal_system(number) == 4 and hm.startswith('R') else 0
    record[179] = 1 if standard else 0
    return bytes(record)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    header = sys.argv[1] if len(sys.argv) > 1 else '/usr/include/gemmi/symmetry.hpp'
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, '..', 'data', 'Finsgrn.dat')
    entries = read_table(header)[:ITB_ENTRIES]
    if len(entries) != ITB_ENTRIES or sorted({e[0] for e in entries}) != list(range(1, 231)):
        sys.exit('unexpected table in %s: %d entries' % (header, len(entries)))
    # The standard settings of a number: its reference setting (the first entry in ITB order)
    # and the entries with the same symbol that differ only in origin choice or axes.
    reference_symbol = {}
    for number, hm, _, _, _ in entries:
        reference_symbol.setdefault(number, hm)
    with open(output, 'wb') as out:
        for index, (number, hm, ext, _, _) in enumerate(entries, start=1):
            out.write(make_record(index, number, hm, ext, hm == reference_symbol[number]))
    print('%s: %d records' % (output, len(entries)))


if __name__ == '__main__':
    main()

#!/bin/sh
# Fails when the program names Qt Gui or Qt Widgets among the libraries it needs. Usage:
# needs-no-gui.sh PROGRAM
set -eu
needed=$(readelf -d "$1" | grep NEEDED) || { echo "readelf found no NEEDED entries in $1"; exit 1; }
echo "$needed"
if echo "$needed" | grep -E 'Qt6(Gui|Widgets|OpenGL|PrintSupport)'; then
    echo "$1 needs a GUI library"
    exit 1
fi
echo "$needed" | grep -q 'Qt6Core' || { echo "$1 does not even need Qt Core: wrong file?"; exit 1; }

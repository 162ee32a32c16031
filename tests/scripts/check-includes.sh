#!/usr/bin/env bash
# Runs scripts/check-includes over a small tree that breaks each rule once beside includes that
# keep them, and compares its report. Usage: check-includes.sh SCRIPT
set -euo pipefail
command -v git >/dev/null || { echo "git not found: the script lists the sources with it"; exit 77; }
script=$(realpath "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"

put() { # put FILE LINE...: writes the lines as FILE
    mkdir -p "$(dirname "$1")"
    local f=$1
    shift
    printf '%s\n' "$@" >"$f"
}
put platform/Clock.h '#pragma once' '#include <QTime>'
put platform/Plain.cpp '#include "platform/Clock.h"' '#include "qt/Box.h"' '#include <QWidget>'
put platform/qt/Box.h '#pragma once' '#include <QtWidgets/QMessageBox>'
put core/Plain.cpp '#include "core/Plain.h"' '#include "platform/Clock.h"' '#include <QString>' \
    '#include <QtCore/QList>' '#include <vector>' '#include "Local.h"' '#include "Plain.moc"'
put core/Plain.h '#pragma once' '#include "serial/Comm.h"'
put core/Local.h '#pragma once'
put core/Widget.cpp '#include <QColor>' '#include <QtGui/QImage>' '#include "platform/qt/Box.h"'
put serial/Comm.h '#pragma once' '#include "platform/Clock.h"'
put serial/Comm.cpp '#include "serial/Comm.h"' '#include "../core/Plain.h"' '#include "./Comm.h"'
put ui/Look.cpp '#include <QWidget>' '#include "platform/qt/Box.h"' '#include "/usr/include/stdio.h"'
put tests/support/Rig.h '#pragma once' '#include "core/Plain.h"'
put tests/list/Helper.h '#pragma once'
put tests/list/test_list.cpp '#include "support/Rig.h"' '#include "tests/list/Helper.h"' \
    '#include "Helper.h"' '#include "test_list.moc"'
git init -q . && git add .

expected='core/Widget.cpp:1: includes <QColor>: core/ uses Qt Core only
core/Widget.cpp:2: includes <QtGui/QImage>: core/ uses Qt Core only
core/Widget.cpp:3: includes "platform/qt/Box.h", which brings in <QtWidgets/QMessageBox> (in platform/qt/Box.h): core/ uses Qt Core only
platform/Plain.cpp:2: includes "qt/Box.h": found beside the file, by the layers'"'"' include paths: name it from the source root
platform/Plain.cpp:3: includes <QWidget>: platform/ uses Qt Core only
serial/Comm.cpp:2: includes "../core/Plain.h": a path with ".." or "." passes by the layers'"'"' include paths
serial/Comm.cpp:3: includes "./Comm.h": a path with ".." or "." passes by the layers'"'"' include paths
ui/Look.cpp:3: includes "/usr/include/stdio.h": an absolute path passes by the layers'"'"' include paths'

status=0
actual=$("$script" . 2>/dev/null) || status=$?
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ]; then
    echo "check-includes exited $status; its report differs from the expected one:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

# The same tree without the faults passes.
git rm -q --cached core/Widget.cpp platform/Plain.cpp serial/Comm.cpp ui/Look.cpp
"$script" . >/dev/null

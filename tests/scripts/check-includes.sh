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
put platform/Box.h '#pragma once' '#include <QtWidgets/QMessageBox>'
put platform/fakes/FakeBox.h '#include "platform/Box.h"'
put core/Plain.cpp '#include "core/Plain.h"' '#include "platform/Clock.h"' '#include <QString>' \
    '#include <QtCore/QList>' '#include <vector>' '#include <queue>'
put core/Plain.h '#pragma once' '#include "serial/Comm.h"'
put core/Widget.cpp '#include <QColor>' '#include <QtGui/QImage>' '#include "platform/Box.h"'
put serial/Comm.h '#pragma once'
put ui/Look.h '#include "core/Plain.h"' '#include "app/Wiring.h"'
put list/List.h '#include "ui/Look.h"' '#include "Local.h"'
put list/Local.h '#pragma once'
put graph/Graph.cpp '#include "list/List.h"' '#include "acquisition/Main.h"' \
    '#include "platform/fakes/FakeBox.h"'
put acquisition/Main.h '#include "graph/Graph.h"' '#include "installer/Setup.h"'
put graph/Graph.h '#pragma once'
put app/Wiring.h '#include "acquisition/Main.h"' '#include "tools/Sim.h"'
put installer/Setup.h '#include "installer/Other.h"' '#include "platform/Clock.h"'
put installer/Other.h '#pragma once'
put tools/Sim.h '#include "platform/Clock.h"'
put tests/support/Rig.h '#include "acquisition/Main.h"' '#include "platform/fakes/FakeBox.h"'
put tests/list/test_list.cpp '#include "list/List.h"' '#include "support/Rig.h"' \
    '#include "graph/Graph.h"' '#include "test_list.moc"'
put tests/app/test_app.cpp '#include "app/Wiring.h"' '#include "tools/Sim.h"' \
    '#include "tests/list/Helper.h"'
put tests/list/Helper.h '#pragma once'
put tests/installer/test_setup.cpp '#include "installer/Setup.h"' '#include "support/Rig.h"' \
    '#include "core/Plain.h"'
put recorder/Record.cpp '#include "core/Plain.h"' '#include "ui/Look.h"' '#include <QWidget>'
put bench/bench_record.cpp '#include "recorder/Record.cpp"'
put ui/Record.h '#include "recorder/Record.cpp"'
git init -q . && git add .

expected='acquisition/Main.h:2: includes "installer/Setup.h": only tests/installer includes installer/
app/Wiring.h:2: includes "tools/Sim.h": tools/ is for the tests only
core/Widget.cpp:1: includes <QColor>: core/ uses Qt Core only
core/Widget.cpp:2: includes <QtGui/QImage>: core/ uses Qt Core only
core/Widget.cpp:3: includes "platform/Box.h", which brings in <QtWidgets/QMessageBox> (in platform/Box.h): core/ uses Qt Core only
graph/Graph.cpp:1: includes "list/List.h": graph includes its peer list/
graph/Graph.cpp:2: includes "acquisition/Main.h": graph includes acquisition/, a layer above it
graph/Graph.cpp:3: includes "platform/fakes/FakeBox.h": platform/fakes/ is for the tests only
installer/Setup.h:2: includes "platform/Clock.h": installer/ includes nothing of TORVIK
recorder/Record.cpp:2: includes "ui/Look.h": recorder/ takes only platform/, serial/ and core/
recorder/Record.cpp:3: includes <QWidget>: recorder/ uses Qt Core only
tests/app/test_app.cpp:3: includes "tests/list/Helper.h": tests/list/ belongs to its own tests
tests/installer/test_setup.cpp:3: includes "core/Plain.h": tests/installer includes only installer/ and tests/support
tests/list/test_list.cpp:3: includes "graph/Graph.h": tests/list includes its peer graph/
tools/Sim.h:1: includes "platform/Clock.h": the meter simulator in tools/ includes only tools/
ui/Look.h:2: includes "app/Wiring.h": nothing includes the program'"'"'s wiring in app/
ui/Record.h:1: includes "recorder/Record.cpp": only its tests and the benchmarks include recorder/'

status=0
actual=$("$script" . 2>/dev/null) || status=$?
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ]; then
    echo "check-includes exited $status; its report differs from the expected one:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

# The same tree without the faults passes.
git rm -q --cached acquisition/Main.h app/Wiring.h core/Widget.cpp graph/Graph.cpp \
    installer/Setup.h tests/app/test_app.cpp tests/installer/test_setup.cpp \
    tests/list/test_list.cpp tools/Sim.h ui/Look.h recorder/Record.cpp ui/Record.h
"$script" . >/dev/null

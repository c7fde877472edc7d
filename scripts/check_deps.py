#!/usr/bin/env python3
"""Checks the direction of the #include lines under src/ and that no header cycle exists.

Layers, lowest first (a file may include its own subsystem and any lower layer):

    common <- data <- model <- wavefront, search <- sky <- plot <- export <- app <- session
           <- draw (the map's drawings on Qt pictures, no widgets)
           <- window (src/window) and cli (src/cli)

wavefront and search share a layer and must not include each other; window and cli are both
on top and must not include each other. Inside the window, its own folder window/app (the main
window, its start-up, action rows and connection table) is on top: no other window folder
includes window/app/; the pages' controllers reach the main window through PageFlow
(window/widgets/pageflow.h), and the export panel and the known-meteor window through their
host interfaces, so that a change of the main window does not rebuild them. A subsystem folder
that is not in LAYERS fails the check until it is given its place here.

No file outside src/window includes a Qt Widgets header (the core, the map drawings and
melvo-fit draw on Qt's painter at most). The folders form no include cycle: each subsystem
folder and each folder of the window (window/app, window/map, ...) is one node. Usage:
check_deps.py [SOURCE_ROOT] (default: the repository this script lies in). Exit status 0 when clean, 1 with one line per fault.
"""

import os
import re
import sys

LAYERS = {
    "common": 0,
    "data": 1,
    "model": 2,
    "wavefront": 3,
    "search": 3,
    "sky": 4,
    "plot": 5,
    "export": 6,
    "app": 7,  # start-up settings and paths of a session
    "session": 8,
    "draw": 9,  # Qt pictures and painter only: the window and melvo-fit's map picture
    "window": 10,  # src/window: all of the window's code, a folder per page
    "cli": 10,
}

def below_main_window(rel):
    """True for a window file outside the main window's own folder: it may not include
    window/app/ (pages, controllers and hosted windows see the main window through their
    interfaces)."""
    return rel.startswith("window/") and not rel.startswith("window/app/")


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')

# Qt Widgets (and the widget modules of Charts and Svg): the window's alone.
WIDGET_MODULES = ("QtWidgets/", "QtCharts", "QtSvgWidgets")
WIDGET_CLASSES = {
    "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAbstractSlider",
    "QAbstractSpinBox", "QApplication", "QBoxLayout", "QButtonGroup", "QChartView",
    "QCheckBox", "QColorDialog", "QComboBox", "QDialog", "QDialogButtonBox", "QDockWidget",
    "QDoubleSpinBox", "QFileDialog", "QFormLayout", "QFrame", "QGraphicsScene",
    "QGraphicsView", "QGridLayout", "QGroupBox", "QHBoxLayout", "QHeaderView", "QInputDialog",
    "QLabel", "QLayout", "QLineEdit", "QListView", "QListWidget", "QMainWindow", "QMenu",
    "QMenuBar", "QMessageBox", "QPlainTextEdit", "QProgressBar", "QPushButton",
    "QRadioButton", "QScrollArea", "QScrollBar", "QSizePolicy", "QSlider", "QSpinBox",
    "QSplitter", "QStackedWidget", "QStatusBar", "QStyle", "QSvgWidget", "QTabBar",
    "QTableView", "QTableWidget", "QTabWidget", "QTextBrowser", "QTextEdit", "QToolBar",
    "QToolButton", "QToolTip", "QTreeView", "QTreeWidget", "QVBoxLayout", "QWidget",
}


def widget_header(name):
    """True for a Qt Widgets header (<QPushButton>, <QtWidgets/QLabel>, <QtCharts/...>)."""
    return name.startswith(WIDGET_MODULES) or name in WIDGET_CLASSES


def folder_of(rel):
    """The folder node of a file for the folder cycle check: the subsystem, or window/<page>."""
    parts = rel.split("/")
    if parts[0] != "window" or len(parts) < 3:
        return parts[0]
    return "window/" + parts[1]
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")


def unit_of(rel):
    """The layer name of a path relative to src/ ("plot/fp.h" -> "plot", "window/sky/x.h" ->
    "window"), or None for a path outside any subsystem folder."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    return parts[0]


def faults(root):
    src = os.path.join(root, "src")
    found = []
    graph = {}
    files = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(SOURCE_EXTENSIONS):
                files.append(os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/"))
    known = set(files)
    for rel in sorted(files):
        unit = unit_of(rel)
        if unit is None:
            found.append(f"src/{rel}: not in a subsystem folder")
            continue
        if unit not in LAYERS:
            found.append(f"src/{rel}: subsystem '{unit}' has no layer in scripts/check_deps.py")
            continue
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            sm = SYSTEM_INCLUDE.match(line)
            if sm and unit != "window" and widget_header(sm.group(1)):
                found.append(f"src/{rel}:{number}: includes <{sm.group(1)}>: widgets belong to "
                             "src/window")
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target not in known:
                continue  # a system or library header, or a test's own
            graph.setdefault(rel, set()).add(target)
            if target.startswith("window/app/") and below_main_window(rel):
                found.append(f"src/{rel}:{number}: includes {target}: only the main window's "
                             "folder (window/app) includes it; pages, controllers and hosted "
                             "windows reach it through their interfaces")
            tunit = unit_of(target)
            if tunit not in LAYERS:
                continue  # reported for the target itself
            same = tunit == unit
            if not same and LAYERS[tunit] >= LAYERS[unit]:
                found.append(f"src/{rel}:{number}: {unit} includes {target} ({tunit}), "
                             "against the layer order")
    found.extend(cycles(graph))
    found.extend(folder_cycles(graph))
    return found


def folder_cycles(graph):
    """One line per cycle of include arrows between folders (a strongly connected set of
    folders), its folders in name order with one file's arrow of each step."""
    arrows = {}
    for rel, targets in graph.items():
        a = folder_of(rel)
        for target in targets:
            b = folder_of(target)
            if a != b:
                arrows.setdefault(a, {}).setdefault(b, f"{rel} -> {target}")
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def connect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(arrows.get(v, {})):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                members = sorted(group)
                steps = [arrows[a][b] for a in members for b in sorted(arrows.get(a, {}))
                         if b in group]
                out.append("folder include cycle: " + ", ".join(members) + " (" +
                           "; ".join(steps) + ")")

    for v in sorted(arrows):
        if v not in index:
            connect(v)
    return out


def cycles(graph):
    """One line per include cycle among the files (each cycle reported once)."""
    out = []
    state = {}
    stack = []
    seen_cycles = set()

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):]
                key = frozenset(cycle)
                if key not in seen_cycles:
                    seen_cycles.add(key)
                    out.append("include cycle: " + " -> ".join(cycle + [nxt]))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in state:
            visit(node)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    found = faults(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} dependency fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

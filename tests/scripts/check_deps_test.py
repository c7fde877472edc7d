#!/usr/bin/env python3
"""The dependency check finds each kind of fault in a small tree, and accepts a clean one."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_deps.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return r.returncode, r.stdout


CLEAN = {
    "common/format.h": "#pragma once\n#include <string>\n",
    "data/stations.h": '#include "common/format.h"\n',
    "search/xyscan.cpp": '#include "data/stations.h"\n#include <vector>\n',
    "session/session.h": '#include "search/xyscan.h"\n#include "export/kml.h"\n',
    "search/xyscan.h": '#include "common/format.h"\n',
    "export/kml.h": '#include "sky/orbit.h"\n',
    "sky/orbit.h": '#include "search/xyscan.h"\n',
    "window/map/map.cpp": '#include "session/session.h"\n#include "draw/canvas.h"\n',
    "draw/canvas.h": '#include "sky/orbit.h"\n',
    "window/app/tform1.h": '#include "session/session.h"\n',
    "window/app/tform1_plots.cpp": '#include "window/app/tform1.h"\n',
    "cli/main.cpp": '#include "session/session.h"\n#include "missing/elsewhere.h"\n'
                    '#include "draw/canvas.h"\n',
}


class CheckDeps(unittest.TestCase):
    def test_a_tree_that_follows_the_order_is_clean(self):
        self.assertEqual(run(CLEAN), (0, ""))

    def test_the_main_window_on_top_of_its_pages_controllers_is_clean(self):
        # The main window includes a page and its controller; the controller includes its
        # page, another page and the flow interface below them all: no folder cycle. The
        # window's own widgets are its business.
        files = dict(CLEAN)
        files.update({
            "window/app/tform1.h": '#include "session/session.h"\n'
                                   '#include "window/map/mappage.h"\n#include <QWidget>\n',
            "window/app/tform1_connect.cpp": '#include "window/map/mapcontroller.h"\n',
            "window/map/mappage.h": "#include <QLabel>\n",
            "window/map/mapcontroller.h": '#include "window/map/mappage.h"\n'
                                          '#include "window/data/echotablepage.h"\n'
                                          '#include "window/widgets/pageflow.h"\n',
            "window/data/echotablepage.h": '#include "window/widgets/pageflow.h"\n',
            "window/widgets/pageflow.h": '#include "session/session.h"\n',
        })
        self.assertEqual(run(files), (0, ""))

    def test_a_cycle_through_the_main_window_names_the_include_and_the_cycle(self):
        files = dict(CLEAN)
        files.update({
            "window/app/tform1.h": '#include "session/session.h"\n'
                                   '#include "window/map/mapview.h"\n',
            "window/map/mapview.h": '#include "window/map/marks.h"\n',
            "window/map/marks.h": "",
            "window/map/markcolours.cpp": '#include "window/app/tform1.h"\n',
        })
        status, out = run(files)
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines()[0],
                         "src/window/map/markcolours.cpp:1: includes window/app/tform1.h: only "
                         "the main window's folder (window/app) includes it; pages, controllers "
                         "and hosted windows reach it through their interfaces")
        self.assertIn("folder include cycle: window/app, window/map", out)
        self.assertEqual(len(out.splitlines()), 2, out)

    def test_each_fault_is_one_line_naming_file_and_line(self):
        cases = [
            ("upward include", {"data/stations.h": '#include "plot/fp.h"\n', "plot/fp.h": ""},
             "src/data/stations.h:1: data includes plot/fp.h"),
            ("sibling layers", {"wavefront/w.h": "", "search/s.cpp": '\n#include "wavefront/w.h"\n'},
             "src/search/s.cpp:2: search includes wavefront/w.h"),
            ("core includes the window", {"window/app/tform1.h": "", "session/s.cpp":
                                          '#include "window/app/tform1.h"\n'},
             "src/session/s.cpp:1: session includes window/app/tform1.h (window)"),
            ("window and command line", {"cli/report.h": "", "window/sky/w.cpp":
                                         '#include "cli/report.h"\n'},
             "src/window/sky/w.cpp:1: window includes cli/report.h"),
            ("hosted part includes the main window",
             {"window/export/panel.cpp": '#include "window/app/tform1.h"\n'},
             "src/window/export/panel.cpp:1: includes window/app/tform1.h: only the main "),
            ("controller includes the main window",
             {"window/map/mapcontroller.cpp": '#include "window/map/map.h"\n'
                                              '#include "window/app/tform1.h"\n',
              "window/map/map.h": ""},
             "src/window/map/mapcontroller.cpp:2: includes window/app/tform1.h: only the main "),
            ("page includes the main window",
             {"window/fitting/fittingpage.h": '\n\n#include "window/app/tform1.h"\n'},
             "src/window/fitting/fittingpage.h:3: includes window/app/tform1.h"),
            ("header cycle", {"plot/a.h": '#include "plot/b.h"\n', "plot/b.h": '#include "plot/a.h"\n'},
             "include cycle: plot/a.h -> plot/b.h -> plot/a.h"),
            ("unknown subsystem", {"orbits/o.h": ""},
             "src/orbits/o.h: subsystem 'orbits' has no layer"),
            ("widget outside the window", {"draw/canvas.h": '#include "sky/orbit.h"\n'
                                                            "#include <QPainter>\n"
                                                            "#include <QLabel>\n"},
             "src/draw/canvas.h:3: includes <QLabel>: widgets belong to src/window"),
            ("widget module outside the window", {"export/kml.h": "#include <QtWidgets/QWidget>\n"},
             "src/export/kml.h:1: includes <QtWidgets/QWidget>"),
            ("folder cycle between window pages",
             {"window/map/mappage.h": '#include "window/sky/orbitpage.h"\n',
              "window/sky/orbitpage.h": '#include "window/map/maplegend.h"\n',
              "window/map/maplegend.h": ""},
             "folder include cycle: window/map, window/sky"),
            ("folder cycle between two pages' controllers",
             {"window/map/mapcontroller.cpp": '#include "window/fitting/fittingpage.h"\n',
              "window/fitting/fittingpage.h": "",
              "window/fitting/searchcontroller.cpp": '#include "window/map/mappage.h"\n',
              "window/map/mappage.h": ""},
             "folder include cycle: window/fitting, window/map"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                files = dict(CLEAN)
                files.update(extra)
                status, out = run(files)
                self.assertEqual(status, 1)
                self.assertIn(expected, out)
                self.assertEqual(len(out.splitlines()), 1, out)


if __name__ == "__main__":
    unittest.main()

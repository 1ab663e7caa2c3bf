#!/usr/bin/env python3
"""The rules of tools/make-system-names on a small document of its shape."""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
_loader = importlib.machinery.SourceFileLoader("make_system_names", os.path.join(TOOLS, "make-system-names"))
_spec = importlib.util.spec_from_loader("make_system_names", _loader)
names = importlib.util.module_from_spec(_spec)
_loader.exec_module(names)

DOC = """# Overview

## Platform interfaces

- Printer device of the terminal platform: `printer_open`, `printer_close`.

# §1.201: Widgets

**Interfaces**

| operation | effect |
|---|---|
| `WidgetOpen`, `WidgetClose` | opens or closes; calls the platform's `widget_hw` |
| `WidgetGet`, the `Sms_` and `Stk_` operations | -1 |

| byte | meaning |
|---|---|
| `NOT_A_NAME` | a constant |

**Algorithms**

`WidgetOpen`: calls `WidgetReset`(1) and `printer_open`(0).

`WidgetHelper` (a helper, see 1.201) is not called by the live program and needs no implementation.

# §5.201: Flows

**Interfaces**

- `FlowRun`(kind) -> int: runs `WidgetOpen`.
- `g_Flow`: the record of the flow.
- `FlowA`, `FlowB`: the two halves.
"""
# The section headings in the design document's own form.
DOC = DOC.replace("# §", names.HEADING_PREFIX)


class Rules(unittest.TestCase):
    def setUp(self):
        fd, self.path = tempfile.mkstemp(suffix=".md")
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(DOC)
        self.own = names.collect([self.path])
        self.named = names.named_outside([self.path])

    def tearDown(self):
        os.unlink(self.path)

    def test_entries_and_calls_are_functions_with_their_deliverable(self):
        cases = [("WidgetOpen", "libvarn", "interface"), ("WidgetClose", "libvarn", "interface"),
                 ("WidgetGet", "libvarn", "interface"), ("WidgetReset", "libvarn", "named"),
                 ("FlowRun", "zavpos", "interface"), ("FlowA", "zavpos", "interface"),
                 ("FlowB", "zavpos", "interface")]
        for name, lib, kind in cases:
            with self.subTest(name=name):
                self.assertIn(name, self.own)
                self.assertEqual(self.own[name][0], lib)
                self.assertEqual(self.own[name][2], kind)

    def test_families_records_and_constants_are_not_names(self):
        for name in ("Sms_", "Stk_", "NOT_A_NAME", "g_Flow"):
            with self.subTest(name=name):
                self.assertNotIn(name, self.own)

    def test_outside_by_the_documents_words(self):
        cases = {"widget_hw": "platform's", "printer_open": "Printer device", "WidgetHelper": "no implementation",
                 "printf": "C library"}
        for name, why in cases.items():
            with self.subTest(name=name):
                self.assertIn(why, names.outside(name, self.named) or "")
        for name in ("WidgetOpen", "FlowRun"):
            self.assertIsNone(names.outside(name, self.named))


if __name__ == "__main__":
    unittest.main()

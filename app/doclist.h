// LIST names of documents and CHANGE current directory, drawn inside the
// menu frame. list_pattern keeps the last pattern typed for the whole run.
#pragma once

#include <cstdint>

namespace app {

// Written by app/doclist.cpp only (and tests); LIST keeps nothing else, so no record.
extern char list_pattern[30];

// The LIST dialog: 36 names a page, a drive letter switches the default
// drive. Leaves menu_sel = 2.
void list_docs();

// "Directory:" with the current directory and "Disk: " with the drive.
void list_header();

// The CHANGE dialog; returns 1. Errors keep the dialog open.
uint16_t change_dir();

} // namespace app

// The printer (DOS function 05h): bytes for the printer are collected while a
// print command runs and handed to the system's print spooler when it ends.
// The spooler is the command named by QE_PRINTER, which reads the bytes on
// its standard input, or else `lp` (to the queue named by QE_PRINTER_QUEUE,
// or the default queue). Both run without a shell, their names as single
// arguments. Bytes that no spooler took are kept in a print-image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// One byte for the printer.
void printer_put(uint8_t ch);

// Bytes collected and not yet handed over.
std::size_t printer_pending();

// Forgets the collected bytes without printing them.
void printer_discard();

// What spool_flush did.
struct SpoolResult {
    int ok = 0;       // 1: the spooler took every byte (or there were none)
    std::string why;  // when not ok: what went wrong, one short line
    std::string kept; // when not ok: the print-image file that holds the bytes, or empty
};

// Hands the collected bytes to the spooler and waits for it; the buffer is
// empty afterwards. A spooler that cannot be started, exits with a status
// other than 0 or dies leaves the bytes in PRINTnn.PRN (the first free one
// from 01 to 99) in the current directory, else in the temporary directory.
SpoolResult spool_flush();

// The spooler's command line as spool_flush runs it, for the message line and
// the tests: QE_PRINTER alone, or lp with -d and the queue when one is named.
std::string spool_command();

} // namespace platform

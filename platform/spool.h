// The printer (DOS function 05h): bytes for the printer go, as they are made,
// into a print-image file of their own (the first free PRINTnn.PRN of the
// current directory, else of the temporary directory), so memory stays
// bounded and a kill leaves what was printed on disk. When the print command
// ends the file is fed to the system's print spooler: the command named by
// QE_PRINTER, which reads the bytes on its standard input, or else `lp` (to
// the queue named by QE_PRINTER_QUEUE, or the default queue). Both run
// without a shell, their names as single arguments. The file goes when the
// spooler took every byte and ended well; otherwise it is kept and named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// One byte for the printer.
void printer_put(uint8_t ch);

// Bytes collected and not yet handed over.
uint64_t printer_pending();

// 1 when a byte for the printer could not be stored (a full disk): the rest
// of the job would be lost as well.
int printer_failed();

// Forgets the collected bytes without printing them (their file goes).
void printer_discard();

// What the spooler run did.
struct SpoolResult {
    int ok = 0;       // 1: the spooler took every byte (or there were none)
    std::string why;  // when not ok: what went wrong, one short line
    std::string kept; // when not ok: the print-image file that holds the bytes, or empty
};

// The steps of handing the bytes over, for a caller that watches the keys
// meanwhile: spool_start, then spool_pump until it says done, then
// spool_end. spool_stop ends a spooler that the user gave up on.
constexpr int spool_running = 0; // still feeding it or waiting for it
constexpr int spool_done = 1;    // it ended (well or not): spool_end says how
constexpr int spool_stalled = 2; // running, and it took no byte for stall_ms

// How long a spooler may leave its input untaken before spool_pump says so.
constexpr int spool_stall_ms = 10000;

// Closes the collected bytes' file and starts the spooler on them; spool_done
// at once when there is nothing to print or it could not be started.
int spool_start();

// Feeds the spooler and looks whether it ended, waiting at most wait_ms for
// either (no busy wait: one poll on its pipes). spool_running, spool_done or
// spool_stalled (once per stall_ms without progress).
int spool_pump(int wait_ms);

// Ends the spooler and its children (SIGTERM, then SIGKILL after a second).
void spool_stop();

// The outcome once spool_pump said spool_done or after spool_stop: the file
// is removed when the spooler took every byte and exited 0, else kept. A
// spooler's failure names the first line it wrote on its standard error.
SpoolResult spool_end();

// Hands the collected bytes to the spooler and waits for it, however long.
SpoolResult spool_flush();

// The spooler program's own name (its first word without the directories),
// for the progress screen and the questions.
std::string spool_program();

// The spooler's command line as it runs, for the message line and the tests:
// QE_PRINTER alone, or lp with -d and the queue when one is named.
std::string spool_command();

} // namespace platform

/*
 * Flushes pending output before suspending the terminal, and resets the presenter after resuming.
 */
#include "term/handover.h"

#include "term/ansi_stream.h"
#include "term/presenter.h"
#include "term/tty.h"

namespace term {

void hand_over() {
    ansi_flush();
    tty_suspend();
}

void take_back() {
    tty_resume();
    presenter_reset();
}

} // namespace term

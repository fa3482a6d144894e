/*
 * Puts a decoder between the backend's key source and its caller: bytes pulled from the saved
 * source fill a small queue, handed out one per call.
 */
#include "support/terminal_keys.h"

#include "term/hooks.h"
#include "term/kbd_device.h"
#include "term/key_decode.h"

namespace test {

namespace {

int (*script_source)() = nullptr;
term::key_decoder decoder{};
uint8_t queue[term::key_out_max];
int q_pos = 0, q_len = 0;

int decoded_key() {
    if (q_pos < q_len) return queue[q_pos++];
    for (;;) {
        int b = script_source();
        q_pos = 0;
        q_len = b < 0 ? term::key_silence(decoder, term::key_esc_ms, queue)
                      : term::key_feed(decoder, uint8_t(b), queue);
        term::kbd_keep_notice(decoder);
        // A byte that only begins a sequence yields nothing, so the loop reads on.
        if (q_len) return queue[q_pos++];
        if (b < 0) return -1;
    }
}

} // namespace

void decode_terminal_keys() {
    script_source = term::backend.kbd_source;
    term::key_reset(decoder);
    q_pos = q_len = 0;
    term::backend.kbd_source = decoded_key;
}

} // namespace test

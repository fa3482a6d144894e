#include "docs/rescue.h"

#include "core/settings.h"
#include "platform/rescue.h"

namespace docs {

using core::settings;

namespace {

// The document name the rescue was last prepared for; written by
// rescue_track only.
struct Rescue {
    char tracked_name[sizeof settings.doc_name] = {1}; // never a real name: the first call prepares
};
Rescue rescue;

bool same_name(const char* a, const char* b) {
    for (unsigned i = 0; i < sizeof settings.doc_name; ++i) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

} // namespace

void rescue_track() {
    if (same_name(rescue.tracked_name, settings.doc_name)) return;
    for (unsigned i = 0; i < sizeof rescue.tracked_name; ++i)
        rescue.tracked_name[i] = settings.doc_name[i];
    platform::rescue_prepare(settings.doc_name);
}

} // namespace docs

// A file written a buffer at a time while its bytes are made: memory stays
// the buffer's size whatever is written, and what was written before a kill
// or a failure is on disk. After the first failed or short write (a full
// disk) later bytes are dropped and failed stays set until the next open.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Written only by the stream functions below (stream_put fills buf).
struct StreamOut {
    int fd = -1;        // the open file, -1 when none
    int failed = 0;     // 1 after a write failed or came short
    int disk_full = 0;  // 1 when that failure was a full disk or file-size limit
    uint64_t bytes = 0; // bytes that reached the file
    uint32_t used = 0;  // bytes waiting in buf
    std::string path;   // host path of the open file
    uint8_t buf[0x4000];
};

// Writes the buffer out; 1 when every byte reached the file.
int stream_flush(StreamOut& s);

inline void stream_put(StreamOut& s, uint8_t ch) {
    s.buf[s.used++] = ch;
    if (s.used == sizeof s.buf) stream_flush(s);
}

// Opens the host path for writing: truncated, or only when it does not exist
// yet (exclusive). 0, or -1 (exists, with exclusive) or -2 (cannot be made).
int stream_open_host(StreamOut& s, const std::string& path, bool exclusive);

// The same for a DOS name, through its host path.
int stream_open(StreamOut& s, const char* dos_name, bool exclusive);

// Flushes and closes; 1 when every byte is on disk. Closing a stream that is
// not open returns 1 and changes nothing.
int stream_close(StreamOut& s);

// Forgets the buffered bytes and closes (the file keeps what reached it).
void stream_drop(StreamOut& s);

// The first free name of dir (a host directory, "" for the current one)
// from the numbered names of pattern ("PRINT%02d.PRN": 01 to 99), opened
// exclusively into s. The name as made (dir joined to it), or "".
std::string stream_open_numbered(StreamOut& s, const std::string& dir, const char* pattern);

} // namespace platform

// Lets a headless run's key bytes stand for what a terminal sends: each byte
// goes through the program's key decoder, as the console keyboard would take
// it, and an empty poll counts as the silence that ends a lone Escape.
//
//   RunOptions o;
//   o.before = [] { app::install_hooks(); test::decode_terminal_keys(); };
//   headless_run(args, dir, {keys("Caf\xc3\xa9")}, o);
#pragma once

namespace test {

// Call from RunOptions::before, after the headless key source is set.
void decode_terminal_keys();

} // namespace test

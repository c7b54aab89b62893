// Instance numbering across running desktop editors: a lone frame is "KavroWrite", and as soon as
// a second one starts they become "KavroWrite #1" and "#2". Each frame listens on a local socket
// in a private rendezvous directory; messages are (low word, high word) as 32 bits, answers the
// receiver's number as 16 bits.
#pragma once

#include <cstdint>

namespace gui {

class KFrame;

void instance_join(KFrame& frame);  // take a number and tell the others (1, 1)
void instance_leave();              // tell the others (2, 1) and stop listening
// The largest answer of the other frames to m; m = 0 counts the frames that answer.
std::uint32_t KavroBroadcast(std::uint32_t m);

}  // namespace gui

#pragma once

namespace velkor::test {

// A port on 127.0.0.1 that nothing listens on: the one the kernel gives a
// socket bound to port 0, which is closed again. It stays free until another
// socket takes it, so a server told to use it should start soon.
int UnusedLoopbackPort();

}  // namespace velkor::test

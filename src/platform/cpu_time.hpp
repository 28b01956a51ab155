#pragma once

namespace kerno::platform {

// CPU time used so far by the calling thread, in seconds.
double thread_cpu_seconds();

}  // namespace kerno::platform

#pragma once

namespace kerno::platform {

double thread_cpu_seconds();

}  // namespace kerno::platform

#pragma once

// How long the host waits for an adapter's answer before counting the read
// as failed. The adapter answers an identify at once (a USB round trip and a
// short query of the servo), so the poll's wait is short: a silent adapter
// then holds the window for at most a third of every 300 ms tick, and clicks
// still get through between ticks. Block transfers and the raw exchanges get
// a second; restoring factory settings and erasing flash take the servo
// longer, so those waits are generous.
namespace reply_wait {
inline constexpr int kPollMs = 100;
inline constexpr int kBlockMs = 1000;
inline constexpr int kSlowMs = 5000;
}  // namespace reply_wait

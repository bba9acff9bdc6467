// The usage-event sender: posts every queued event to the backend table
// "eventos_uso" in one request and, when the backend stores them, removes
// from the queue exactly the events it posted. The shell starts it at every
// program start and after recording a crash; it never retries within a run,
// so what is not sent waits in the queue for the next start or crash.
#pragma once

namespace vorelian::analytics::enviador {

// Starts enviar() on a detached thread and returns at once. Sends never
// overlap: one asked for while another runs waits for it, then posts what is
// still queued, so no event is posted twice.
void tentar_envio();

// One send, on the caller's thread. Does nothing when the backend address or
// key is empty, usage data is off, or the queue is empty or damaged. Only a
// 200 or 201 answer removes the posted events; a failure to connect, the
// 10-second time-out or any other status leaves them queued. Never throws.
void enviar();

}  // namespace vorelian::analytics::enviador

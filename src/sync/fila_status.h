// Index-status updates asked for by the experiments screen (visibility
// changes and recycle-bin actions), sent on one background worker in the
// order they were asked for. Two quick changes of one experiment (hide, then
// show again) thus reach the backend in that order, and emptying a large
// recycle bin does not start one thread per experiment.
//
// Best effort, as every index write of the screen: a failed update is not
// retried and nobody is told.
#pragma once

#include <functional>
#include <string>

namespace vorelian::sync {

// Queues atualizar_status_index(uuid, grupo, status) and returns at once;
// never blocks on the backend. `depois`, when given, runs on the worker
// thread once that update has returned, whatever its result (it may post
// to the user-interface thread; what it throws is written to standard
// error). When no worker thread can be started the update is dropped.
void enfileirar_status_index(std::string uuid, std::string grupo, std::string status,
                             std::function<void()> depois = {});

}  // namespace vorelian::sync

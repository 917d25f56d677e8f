#pragma once

#include <httplib.h>

namespace scores {

// The HTTP library's server with one repair: its listen queue is built in at 5 pending
// connections, so a burst of players connecting at once has its handshakes dropped and
// retried seconds later. widen_backlog() re-lists the bound socket with a queue of ours.
class HttpServer : public httplib::Server {
 public:
  static constexpr int kBacklog = 1024;

  // Call after bind_to_port / bind_to_any_port. False if the socket refused.
  bool widen_backlog(int backlog = kBacklog);
};

}  // namespace scores

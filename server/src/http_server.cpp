#include "http_server.h"

#include <sys/socket.h>

namespace scores {

bool HttpServer::widen_backlog(int backlog) {
  // listen() on a socket that already listens only changes its queue length.
  return ::listen(svr_sock_, backlog) == 0;
}

}  // namespace scores

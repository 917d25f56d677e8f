// ricochet-paint-scores: the online score table of Ricochet Paint over HTTP, kept in Redis.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "http_server.h"
#include "redis_store.h"
#include "score_service.h"
#include "service_options.h"

int main(int argc, char** argv) {
  auto options = scores::ServiceOptions::parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server, so the stop never runs
  // inside a signal handler. The mask is set before any other thread starts.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // The Redis password comes from the environment, never the command line, where any local
  // user could read it.
  if (const char* password = std::getenv("RICOCHET_SCORES_REDIS_PASSWORD"))
    options.value->redis.password = password;
  scores::RedisStore store(options.value->redis);
  scores::ScoreService service(store, options.value->service);
  scores::HttpServer server;
  int threads = options.value->threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  service.attach(server);
  options.value->cors.attach(server);

  int port = options.value->port;
  bool bound = port == 0 ? (port = server.bind_to_any_port(options.value->host)) > 0
                         : server.bind_to_port(options.value->host, port);
  if (!bound || !server.widen_backlog()) {
    std::fprintf(stderr, "ricochet-paint-scores: cannot listen on %s:%d\n",
                 options.value->host.c_str(), options.value->port);
    return 1;
  }
  std::printf("ricochet-paint-scores: listening on http://%s:%d (redis %s:%d)\n",
              options.value->host.c_str(), port, options.value->redis.host.c_str(),
              options.value->redis.port);
  std::fflush(stdout);

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });
  bool clean = server.listen_after_bind();
  if (stopper.joinable()) {
    // A stop that did not come from a signal still has to release the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  std::printf("ricochet-paint-scores: stopped\n");
  return clean ? 0 : 1;
}

// ricochet-paint-scores: the online score table of Ricochet Paint over HTTP, kept in Redis.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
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
  const scores::CorsPolicy& cors = options.value->cors;
  scores::HttpServer server(
      options.value->http,
      cors.wrap([&service](const scores::HttpRequest& req, scores::HttpResponse& res) {
        service.handle(req, res);
      }),
      &scores::ScoreService::error_body,
      cors.wrap_quick(
          [&service](const scores::HttpRequest& req, const scores::HttpServer::Responder& reply) {
            return service.handle_quick(req, reply);
          }));

  int port = server.bind(options.value->host, options.value->port);
  if (port == 0) {
    std::fprintf(stderr, "ricochet-paint-scores: cannot listen on %s:%d\n",
                 options.value->host.c_str(), options.value->port);
    return 1;
  }
  const auto& redis = options.value->redis;
  if (redis.sentinels.empty()) {
    std::string redis_at = redis.socket.empty() ? redis.host + ":" + std::to_string(redis.port)
                                                : "unix:" + redis.socket;
    std::printf("ricochet-paint-scores: listening on http://%s:%d (redis %s)\n",
                options.value->host.c_str(), port, redis_at.c_str());
  } else {
    std::printf(
        "ricochet-paint-scores: listening on http://%s:%d (redis primary '%s' from %zu "
        "sentinels, writes confirmed by %d replica(s))\n",
        options.value->host.c_str(), port, redis.master_name.c_str(), redis.sentinels.size(),
        redis.wait_replicas);
  }
  std::fflush(stdout);

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });
  bool clean = server.run();
  if (stopper.joinable()) {
    // A stop that did not come from a signal still has to release the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  std::printf("ricochet-paint-scores: stopped\n");
  return clean ? 0 : 1;
}

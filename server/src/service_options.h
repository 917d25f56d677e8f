/*
 * Gathers the settings of the HTTP server, the Redis store, the score service and the CORS policy
 * in one value, with parse to fill it from the command line. The member initialisers are the
 * defaults, so an option left out keeps the value set here or in the nested type.
 */
#pragma once

#include <string>

#include "cors.h"
#include "http_server.h"
#include "redis_store.h"
#include "score_service.h"
#include "validation.h"

namespace scores {

// The service's command line.
struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port; the chosen one is printed
  HttpServer::Limits http;
  RedisStore::Options redis;
  ScoreService::Settings service;
  CorsPolicy cors;  // origins whose web pages may use the service (--allow-origin, repeatable)

  // Returned by parse both for --help and after the message for an unknown option, so a new option
  // needs adding here as well as there.
  static constexpr const char* kUsage =
      "usage: ricochet-paint-scores [--host ADDR] [--port N] [--redis-host ADDR]\n"
      "                             [--redis-port N] [--redis-socket PATH] [--countries N]\n"
      "                             [--write-burst N] [--write-rate N] [--top-cache-ms N]\n"
      "                             [--threads N] [--io-threads N] [--request-timeout-ms N]\n"
      "                             [--max-connections N] [--max-connections-per-address N]\n"
      "                             [--trusted-proxy ADDR]... [--claims-per-hour N]\n"
      "                             [--level-coins N] [--shortest-level-ms N]\n"
      "                             [--first-score N] [--allow-origin http(s)://HOST[:PORT]]...\n"
      "                             [--sentinel HOST:PORT]... [--sentinel-master NAME]\n"
      "                             [--wait-replicas N] [--wait-timeout-ms N]\n";

  static Checked<ServiceOptions> parse(int argc, const char* const* argv);
};

}  // namespace scores

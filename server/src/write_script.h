#pragma once

// The Lua script every score and country write runs in, a batch of writes per call. One call
// for the writes queued together costs Redis one script start, one read of the players'
// records and scores, and one write of each table at the end, instead of eight or so calls a
// write; the writes are still decided one after another, in order, each seeing the ones
// before it, so a batch answers exactly as the same writes sent one by one.
//
// KEYS: player records, board, countries, rate buckets; then for write i its address's claim
// counter (KEYS[3 + 2i]) and its secret's bucket as the older layout kept it (KEYS[4 + 2i]).
// ARGV, 13 a write: 'S' or 'C', player key, owner hash (32 bytes), value, burst, refill per
// second (0: no limit), the secret's bucket name, then the guard's six: now in ms, claim limit
// (0 = none), claim window in ms, first-score bound, level coins (0 = no bound), shortest level
// in ms.
// Replies status and value per write: 200 stored (the value kept), 403 owned by another
// secret, 409 lower than stored (the higher score kept), 422 refused by the guard (1 claims,
// 2 growth), 429 over the rate, 400 malformed.
//
// The board's score is S * 2^22 + a tie code, exact in a double since S < 2^31: the first to
// reach S takes 2^22-1, each later one the lowest code at S minus one, so among equal S whoever
// came first ranks higher. The member is the bare key.
//
// The rate buckets are one sorted set: member = the secret's bucket name, score = the time its
// bucket is next due (ms; the bucket of GCRA). A write is taken while due - now <= (burst - 1)
// / rate, and moves due on by 1 / rate: the same as a bucket of `burst` tokens refilled at
// `rate`. Buckets due by now are full and are dropped, so only recently busy secrets take
// memory. The older layout kept a bucket as "tokens:ms" in a key of its own, expiring once
// full; such a bucket is read once and moved into the set.
//
// The guard keeps a free secret from buying a place at the top: a new key's claim counts
// against the client's address for a window, and a score may grow no faster than play can
// earn. A player's pace, "<ms of its last write> <coins it may still add at once>", follows
// the owner's 32 bytes in its record; the coins start at the first-score bound when the key
// is claimed, and grow by level coins every shortest level.
inline constexpr const char* kWriteBatchLua = R"lua(
local stride = 13
local n = #ARGV / stride
if n < 1 or n % 1 ~= 0 then return redis.error_reply('writes come in 13 arguments each') end
local band = 4194304
-- Most arguments repeat from write to write (the limits): each text is read as a number once.
local numbers = {}
local function number(text)
  local value = numbers[text]
  if value == nil then
    value = tonumber(text) or false
    numbers[text] = value
  end
  return value
end
-- Codes and bounds are integers below 2^53; as integer text Redis reads them exactly, without
-- the cost of printing a double in full.
local function integer(value) return string.format('%d', value) end

local keys = {}
for i = 1, n do keys[i] = ARGV[(i - 1) * stride + 2] end
local records, codes = {}, {}
local fetched = redis.call('HMGET', KEYS[1], unpack(keys))
local scored = redis.call('ZMSCORE', KEYS[2], unpack(keys))
for i = 1, n do
  records[keys[i]] = fetched[i]
  codes[keys[i]] = scored[i] and tonumber(scored[i])
end

-- The buckets of the limited writes' secrets; nil when full.
local clock, due = 0, {}
local limited, old_keys, old_writes, moved_due = {}, {}, {}, {}
for i = 1, n do
  local a = (i - 1) * stride
  if (number(ARGV[a + 6]) or 0) > 0 then limited[#limited + 1] = ARGV[a + 7] end
end
if #limited > 0 then
  local time = redis.call('TIME')
  clock = tonumber(time[1]) * 1000 + math.floor(tonumber(time[2]) / 1000)
  redis.call('ZREMRANGEBYSCORE', KEYS[4], '-inf', clock)
  local found = redis.call('ZMSCORE', KEYS[4], unpack(limited))
  for j, secret in ipairs(limited) do
    if found[j] then due[secret] = tonumber(found[j]) end
  end
  local asked = {}
  for i = 1, n do
    local a = (i - 1) * stride
    local secret = ARGV[a + 7]
    if (number(ARGV[a + 6]) or 0) > 0 and not due[secret] and not asked[secret] then
      asked[secret] = true
      old_keys[#old_keys + 1] = KEYS[4 + 2 * i]
      old_writes[#old_writes + 1] = a
    end
  end
end
if #old_keys > 0 then
  local buckets = redis.call('MGET', unpack(old_keys))
  local moved = {}
  for j, bucket in ipairs(buckets) do
    if bucket then
      local a = old_writes[j]
      local burst, rate = number(ARGV[a + 5]), number(ARGV[a + 6])
      -- One that cannot be read is dropped as full, rather than failing the whole call.
      local colon = string.find(bucket, ':', 1, true)
      local tokens = colon and tonumber(string.sub(bucket, 1, colon - 1))
      local updated = colon and tonumber(string.sub(bucket, colon + 1))
      if tokens and updated then
        tokens = math.min(burst, tokens + math.max(0, clock - updated) * rate / 1000)
      else
        tokens = burst
      end
      if tokens < burst then
        due[ARGV[a + 7]] = clock + (burst - tokens) * 1000 / rate
        moved_due[#moved_due + 1] = ARGV[a + 7]
      end
      moved[#moved + 1] = old_keys[j]
    end
  end
  if #moved > 0 then redis.call('DEL', unpack(moved)) end
end

local function guard(record, growth, i, a)
  local now, limit = number(ARGV[a + 8]), number(ARGV[a + 9])
  local coins, shortest = number(ARGV[a + 12]), number(ARGV[a + 13])
  local claims = KEYS[3 + 2 * i]
  if not record and limit > 0 and tonumber(redis.call('GET', claims) or '0') >= limit then
    return 422, 1
  end
  local pace = nil
  if coins > 0 then
    local last, credit = now, number(ARGV[a + 11])
    if record and #record > 32 then
      local kept = string.sub(record, 33)
      local space = string.find(kept, ' ', 1, true)
      last, credit = tonumber(string.sub(kept, 1, space - 1)), tonumber(string.sub(kept, space + 1))
    end
    local allowance = credit + math.max(0, now - last) * coins / shortest
    if growth > allowance then return 422, 2 end
    pace = string.format('%.0f %.3f', now, allowance - growth)
  end
  if not record and limit > 0 and redis.call('INCR', claims) == 1 then
    redis.call('PEXPIRE', claims, ARGV[a + 10])
  end
  return nil, nil, pace
end

-- What changes, written back once at the end; each list keeps the order of first change.
local changed = {records = {}, codes = {}, countries = {}, due = {}}
local countries, lowest = {}, {}
local function note(list, name)
  if not list[name] then
    list[name] = true
    list[#list + 1] = name
  end
end
-- A bucket moved from the older layout is kept even if no write of this call is taken.
for _, secret in ipairs(moved_due) do note(changed.due, secret) end

local function write(i)
  local a = (i - 1) * stride
  local key, owner, value = ARGV[a + 2], ARGV[a + 3], number(ARGV[a + 4])
  if #owner ~= 32 or not value then return 400, 0 end
  local rate = number(ARGV[a + 6]) or 0
  if rate > 0 then
    local secret, burst, interval = ARGV[a + 7], number(ARGV[a + 5]), 1000 / rate
    local next_due = math.max(due[secret] or clock, clock)
    if next_due - clock > (burst - 1) * interval then return 429, 0 end
    due[secret] = next_due + interval
    note(changed.due, secret)
  end
  local record = records[key]
  if record and string.sub(record, 1, 32) ~= owner then return 403, 0 end
  if ARGV[a + 1] == 'C' then
    if not record then
      local refusal, detail, pace = guard(record, 0, i, a)
      if refusal then return refusal, detail end
      records[key] = owner .. (pace or '')
      note(changed.records, key)
    end
    countries[key] = ARGV[a + 4]
    note(changed.countries, key)
    return 200, value
  end
  local stored = 0
  if codes[key] then
    stored = math.floor(codes[key] / band)
    if value < stored then return 409, stored end
    if value == stored then return 200, stored end
  end
  local refusal, detail, pace = guard(record, value - stored, i, a)
  if refusal then return refusal, detail end
  local base = value * band
  if lowest[value] == nil then
    local found = redis.call('ZRANGE', KEYS[2], integer(base), integer(base + band - 1),
                             'BYSCORE', 'LIMIT', 0, 1, 'WITHSCORES')
    lowest[value] = #found > 0 and tonumber(found[2])
  end
  local code = base + band - 1
  if lowest[value] then code = math.max(base, lowest[value] - 1) end
  lowest[value] = code
  if pace or not record then
    records[key] = owner .. (pace or '')
    note(changed.records, key)
  end
  codes[key] = code
  note(changed.codes, key)
  return 200, value
end

local out = {}
for i = 1, n do
  local status, value = write(i)
  out[2 * i - 1], out[2 * i] = status, value
end

local function store(command, key, list, value_of, scored)
  if #list == 0 then return end
  local args = {}
  for _, name in ipairs(list) do
    if scored then
      args[#args + 1] = scored(value_of[name])
      args[#args + 1] = name
    else
      args[#args + 1] = name
      args[#args + 1] = value_of[name]
    end
  end
  redis.call(command, key, unpack(args))
end
store('HSET', KEYS[1], changed.records, records)
store('ZADD', KEYS[2], changed.codes, codes, integer)
store('HSET', KEYS[3], changed.countries, countries)
store('ZADD', KEYS[4], changed.due, due, function(ms) return ms end)
return out
)lua";

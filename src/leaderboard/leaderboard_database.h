#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "leaderboard/leaderboard_entry.h"
#include "platform/cloud/data_snapshot.h"
#include "platform/cloud/database_reference.h"
#include "platform/core/component.h"

// The client of the shared score table: writes the player's lifetime earnings and country
// under the player's key and reads the top scores back, highest first, for the leaderboard
// screen. It connects on its first frame once the tree database's dependency check reports
// it available; until then, and for the whole run after a failed check, reads and writes log
// "NO DB" and change nothing.
class LeaderboardDatabase : public engine::Component {
 public:
  static constexpr std::string_view LeaderboardEntryName = "Leaderboard Scores";
  static constexpr std::string_view LeaderboardScoreName = "S";
  static constexpr std::string_view LeaderboardCountryName = "C";
  // The seeding names, split at every comma.
  static constexpr std::string_view usernames =
      "MysticDream23,QuantumStar7,BlazeCipher94,LunarEcho51,NebulaPhoenix8,EnchantedRealm2,"
      "CelestialWish786,ThunderSerenity4,StellarJourney32,ShadowQuasar6,CosmicHarmony879,"
      "VelvetWhisper4,RadiantFlare765,QuantumQuill92,EtherealBard14,StarlightNomad6,"
      "NebulaEclipse51,CipherPioneer8,EnigmaSymphony3,LunaLabyrinth27,AstralAlchemy3,"
      "NovaSculptor79,SolarisMarauder4,WhisperingCraze2,CrimsonVoyager18,BlazeSpectra9,"
      "NebulaMirage623,StarrySphinx3,ZenithVortex7,SereneNomad26,EchoingQuicksilver2,"
      "EmberCatalyst7,FrostyElegy45,VelvetAegis9,SapphireSeeker42,CelestialReverie27,"
      "ShadowWanderer6,ChronoNectar19,QuantumCraze8,WhisperingDynamo74,EnchantedPioneer4,"
      "LunarQuasar3,MysticSymphony8,SolarFlareZ67,PixelHarmony1,RadiantMarauder9,ThunderElegy57,"
      "StardustAlchemy3,EtherealSculptor27,QuantumVoyager43,StarlightCipher8,BlazeWish37,"
      "NebulaDream12,EnchantedPhoenix9,CelestialQuasar3,ThunderSymphony24,StellarReverie87,"
      "CosmicMarauder5,VelvetCraze1,RadiantEclipse26,QuantumSphinx4,EtherealMirage3,"
      "StarlightAlchemy7,BlazeVoyager92,LunaHarmony5,EmberDream43,NovaWish86,PixelMarauder9,"
      "CrimsonQuasar3,SereneSymphony18,FrostySphinx5,VelvetElegy43,SolarisCraze2,MysticNomad18,"
      "WhisperingCipher1,QuantumVortex8,NebulaWanderer2,CelestialMirage6,ThunderAlchemy42,"
      "StellarSculptor8,CosmicVoyager19,RadiantPhoenix5,EtherealQuicksilver37,StarlightSphinx2,"
      "BlazeHarmony63,LunarMarauder9,EnchantedDream24,CelestialSymphony3,ThunderEclipse8,"
      "VelvetSculptor12,EmberVoyager7,NovaWanderer2,PixelNomad37,CrimsonElegy5,FrostyCipher98,"
      "SolarisSculptor1,MysticVortex6,WhisperingQuasar43,QuantumMirage27,EtherealEclipse5";

  std::optional<engine::DatabaseReference> db;       // the root, once connected
  int32_t resultCount = 10;                          // how many top scores a read fetches
  std::vector<LeaderboardEntry> leaderboardEntries;  // last successful read, highest first

  bool HasData() const { return !leaderboardEntries.empty(); }

  // Fetches the top resultCount scores; the screen is refreshed when they arrive.
  void ReadData();
  // Writes one player's score and country under their key; not awaited.
  void WriteData(std::string_view username, int32_t score, int32_t country);

  const engine::MethodTable* schedulable_methods() const override;
  void on_start() override;

 private:
  void Connected(engine::DependencyStatus status);
  void ReadArrived(bool succeeded, const engine::DataSnapshot& snapshot);
  // Development command, schedulable by name (the game's --seed-leaderboard): writes 100
  // made-up players with scores 100..999 and random countries.
  void WriteRandomData();
};

// The page's settings. leaderboard: the address of the online score service (such as
// "https://scores.example.org"); empty keeps the leaderboard on this device.
window.rpConfig = window.rpConfig || { leaderboard: '' };

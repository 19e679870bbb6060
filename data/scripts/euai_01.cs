// End-user script for a computer player: build up the economy first, then
// keep a small guard at the palace. The editor only stores this file in a
// mission; it never runs it.
player.economyFirst = 1;
player.guardSize = 4;

// End-user script for a computer player: a defensive player that keeps most
// of its knights at home. The editor only stores this file in a mission.
player.guardSize = 12;
player.attacks = 0;

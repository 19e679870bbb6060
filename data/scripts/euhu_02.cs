// End-user script for a human player: a slower start with more goods in the
// first storehouse. The editor only stores this file in a mission.
player.startGoods = 2;

/* exported LivePlay */
// Live Play: `LivePlay` follows the character on the world map (filled in
// with the live view work). Starting twice does nothing.
const LivePlay = {
  start() {},
};

// The desktop bridge: window.__TELVY__.invoke(operation, args) returns a promise of the host's answer.
// Injected at document start into pages of the app origin in the window `main`, before page scripts.
(() => {
  const channel = window.webkit.messageHandlers.telvy;
  const invoke = (operation, args) =>
    channel.postMessage(JSON.stringify({ operation, args: args ?? {} })).catch((error) => {
      throw new Error(error instanceof Error ? error.message : String(error));
    });
  Object.defineProperty(window, "__TELVY__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();

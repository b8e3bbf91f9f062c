// The page's Notification, replaced before page scripts run: it posts desktop notifications through the
// host's notifications facility and asks the host for permission.
(() => {
  const { invoke } = window.__TELVY__;
  // "prompt" and "prompt-with-rationale" are an open question, as "default" is.
  const decision = (answer) => (answer === "granted" || answer === "denied" ? answer : "default");
  let permission = "default";
  invoke("notification:permission_state").then(
    (answer) => (permission = decision(answer)),
    () => {},
  );

  class Notification extends EventTarget {
    #title;
    #body;

    constructor(title, options = {}) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to construct 'Notification': 1 argument required, but only 0 present.");
      }
      super();
      this.#title = String(title);
      this.#body = options?.body == null ? "" : String(options.body);
      this.onshow = this.onerror = this.onclick = this.onclose = null;
      invoke("notification:notify", { title: this.#title, body: this.#body }).then(
        () => this.#fire("show"),
        () => this.#fire("error"),
      );
    }

    get title() {
      return this.#title;
    }

    get body() {
      return this.#body;
    }

    close() {}

    #fire(type) {
      const event = new Event(type);
      this.dispatchEvent(event);
      this[`on${type}`]?.call(this, event);
    }

    static get permission() {
      return permission;
    }

    static set permission(_) {
      throw new Error("Readonly property");
    }

    static async requestPermission(callback) {
      permission = decision(await invoke("notification:request_permission"));
      callback?.(permission);
      return permission;
    }
  }

  window.Notification = Notification;
})();

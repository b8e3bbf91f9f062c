/*
 * Telvy chat widget. Embed with:
 *   <script src="https://CHAT-SERVER/widget.js" data-license="LICENSE-KEY" async></script>
 * Talks to the chat server's visitor API and receives the agents' answers over the chat hub
 * (SignalR JSON protocol over WebSockets), falling back to polling when no socket can be opened.
 */
(function () {
  'use strict';

  var script = document.currentScript || document.querySelector('script[data-license][src*="widget.js"]');
  if (!script || window.__telvyWidget) return;
  window.__telvyWidget = true;

  var licenseKey = script.getAttribute('data-license') || '';
  var base = new URL(script.src, location.href).origin;
  var storageKey = 'telvy:visitor:' + licenseKey;
  var RS = '\u001e';

  var T = {
    open: '채팅 열기',
    close: '닫기',
    placeholder: '메시지를 입력하세요…',
    send: '보내기',
    typing: '상담원이 입력 중…',
    closed: '상담이 종료되었어요. 메시지를 보내면 새 상담이 시작됩니다.',
    offline: '지금은 상담 시간이 아니에요. 메시지를 남겨주시면 확인 후 답변드릴게요.',
    online: '온라인',
    away: '오프라인',
    sendFailed: '전송 실패: ',
    required: '필수 항목을 입력하세요',
    badEmail: '이메일 주소를 확인해 주세요',
    start: '시작하기',
    bot: '챗봇',
    agent: '상담원',
    unavailable: '지금은 채팅을 사용할 수 없어요.',
    powered: 'Powered by Telvy'
  };

  var state = {
    config: null,
    visitorId: null,
    token: null,
    conversation: null,
    messages: [],
    seen: {},
    open: false,
    unread: 0,
    prechatAnswers: null,
    socket: null,
    socketReady: false,
    pollTimer: null,
    retry: 0
  };

  // ---------- storage ----------
  function loadIdentity() {
    try {
      var saved = JSON.parse(localStorage.getItem(storageKey) || 'null');
      if (saved && saved.visitorId) {
        state.visitorId = saved.visitorId;
        state.token = saved.token || null;
        state.prechatDone = !!saved.prechatDone;
      }
    } catch (e) { /* storage unavailable: the visitor starts anew on each page */ }
  }
  function saveIdentity() {
    try {
      localStorage.setItem(storageKey, JSON.stringify({
        visitorId: state.visitorId, token: state.token, prechatDone: !!state.prechatDone
      }));
    } catch (e) { /* ignore */ }
  }

  // ---------- HTTP ----------
  function api(method, path, body, anonymous) {
    var headers = {};
    if (body !== undefined) headers['content-type'] = 'application/json';
    if (!anonymous && state.token) headers.authorization = 'Bearer ' + state.token;
    return fetch(base + path, {
      method: method, headers: headers, body: body === undefined ? undefined : JSON.stringify(body), mode: 'cors'
    }).then(function (res) {
      if (res.status === 204) return null;
      return res.json().catch(function () { return null; }).then(function (data) {
        if (!res.ok) {
          var err = new Error((data && data.error) || res.statusText || String(res.status));
          err.status = res.status;
          throw err;
        }
        return data;
      });
    });
  }

  function register(extra) {
    var body = { licenseKey: licenseKey, currentUrl: location.href, userAgent: navigator.userAgent };
    if (state.visitorId) body.visitorId = state.visitorId;
    for (var k in extra || {}) body[k] = extra[k];
    return api('POST', '/api/widget/visitors', body, true).then(function (v) {
      state.visitorId = v.visitorId;
      state.token = v.visitorToken;
      saveIdentity();
      connectHub();
    });
  }

  // A valid token, registering (again) when there is none or the server forgot it.
  function ensureVisitor(extra) {
    if (state.token) return Promise.resolve();
    return register(extra);
  }

  function loadThread() {
    if (!state.token) return Promise.resolve();
    return api('GET', '/api/widget/messages').then(function (data) {
      state.conversation = data.conversation;
      data.messages.forEach(addMessage);
      renderStatus();
    }, function (err) {
      if (err.status === 401) { state.token = null; saveIdentity(); }
    });
  }

  // ---------- hub ----------
  function connectHub() {
    if (!state.token || state.socket || !window.WebSocket) return;
    var token = encodeURIComponent(state.token);
    fetch(base + '/hubs/chat/negotiate?negotiateVersion=1&access_token=' + token, { method: 'POST', mode: 'cors' })
      .then(function (res) {
        if (!res.ok) throw new Error('negotiate ' + res.status);
        return res.json();
      })
      .then(function (n) {
        var id = encodeURIComponent(n.connectionToken || n.connectionId);
        var ws = new WebSocket(base.replace(/^http/, 'ws') + '/hubs/chat?id=' + id + '&access_token=' + token);
        state.socket = ws;
        var handshaken = false;
        var keepAlive = null;
        ws.onopen = function () {
          ws.send(JSON.stringify({ protocol: 'json', version: 1 }) + RS);
          keepAlive = setInterval(function () {
            if (ws.readyState === 1) ws.send(JSON.stringify({ type: 6 }) + RS);
          }, 15000);
        };
        ws.onmessage = function (event) {
          String(event.data).split(RS).forEach(function (frame) {
            if (!frame) return;
            var msg;
            try { msg = JSON.parse(frame); } catch (e) { return; }
            if (!handshaken) {
              handshaken = true;
              if (msg.error) { ws.close(); return; }
              state.socketReady = true;
              state.retry = 0;
              stopPolling();
              return;
            }
            if (msg.type === 1) onHubEvent(msg.target, msg.arguments || []);
            if (msg.type === 7) ws.close();
          });
        };
        ws.onclose = function () {
          clearInterval(keepAlive);
          state.socket = null;
          state.socketReady = false;
          scheduleReconnect();
        };
      })
      .catch(function () { scheduleReconnect(); });
  }

  function scheduleReconnect() {
    startPolling();
    var delays = [2000, 5000, 10000, 30000];
    var delay = delays[Math.min(state.retry, delays.length - 1)];
    state.retry += 1;
    setTimeout(connectHub, delay);
  }

  // Without a socket, an open panel asks for new messages every few seconds.
  function startPolling() {
    if (state.pollTimer) return;
    state.pollTimer = setInterval(function () { if (state.open) loadThread(); }, 4000);
  }
  function stopPolling() {
    clearInterval(state.pollTimer);
    state.pollTimer = null;
  }

  function onHubEvent(target, args) {
    var payload = args[0];
    if (target === 'MessageReceived' && payload) {
      if (!state.conversation || state.conversation.id !== payload.conversationId) {
        state.conversation = { id: payload.conversationId, status: 'Queued' };
      } else if (state.conversation.status === 'Closed') {
        state.conversation.status = 'Queued';
      }
      var isNew = addMessage(payload);
      if (isNew && payload.senderType !== 'Visitor') {
        showTyping(false);
        if (!state.open) { state.unread += 1; renderBadge(); }
      }
      renderStatus();
    } else if (target === 'ConversationClosed') {
      if (state.conversation && state.conversation.id === payload) state.conversation.status = 'Closed';
      showTyping(false);
      renderStatus();
    } else if (target === 'Typing' && payload && payload.who === 'agent') {
      showTyping(!!payload.isTyping);
    }
  }

  // ---------- DOM ----------
  var host = document.createElement('div');
  host.setAttribute('data-telvy-widget', '');
  var root = host.attachShadow ? host.attachShadow({ mode: 'open' }) : host;
  var els = {};

  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function safeColor(value) {
    return /^#[0-9a-fA-F]{6}$/.test(value || '') ? value : '#5b3df5';
  }

  function styles(color, position) {
    var vertical = position.charAt(0) === 't' ? 'top' : 'bottom';
    var horizontal = position.charAt(1) === 'l' ? 'left' : 'right';
    return [
      ':host{all:initial}',
      '*{box-sizing:border-box;font-family:"Pretendard Variable",Pretendard,-apple-system,BlinkMacSystemFont,"Apple SD Gothic Neo","Noto Sans KR","Segoe UI",sans-serif}',
      '.wrap{position:fixed;' + vertical + ':20px;' + horizontal + ':20px;z-index:2147483000;display:flex;flex-direction:column;align-items:' + (horizontal === 'right' ? 'flex-end' : 'flex-start') + ';gap:12px}',
      '.wrap.top{flex-direction:column-reverse}',
      '.launcher{position:relative;width:60px;height:60px;border-radius:50%;border:0;cursor:pointer;color:#fff;font-size:28px;display:flex;align-items:center;justify-content:center;',
      'background:linear-gradient(135deg,' + color + ',' + color + 'dd);box-shadow:0 8px 24px rgba(17,12,46,.25);transition:transform .15s ease}',
      '.launcher:hover{transform:scale(1.06)}',
      '.launcher img{width:36px;height:36px;border-radius:50%;object-fit:cover}',
      '.badge{position:absolute;top:-2px;right:-2px;min-width:20px;height:20px;padding:0 6px;border-radius:10px;background:#ef4444;color:#fff;font-size:11px;font-weight:700;display:none;align-items:center;justify-content:center;border:2px solid #fff}',
      '.panel{width:370px;max-width:calc(100vw - 40px);height:560px;max-height:calc(100vh - 110px);background:#fff;border-radius:18px;box-shadow:0 18px 50px rgba(17,12,46,.22);display:none;flex-direction:column;overflow:hidden;animation:pop .18s ease}',
      '.panel.open{display:flex}',
      '@keyframes pop{from{opacity:0;transform:translateY(8px) scale(.98)}to{opacity:1;transform:none}}',
      '.head{padding:18px 18px 16px;color:#fff;background:linear-gradient(135deg,' + color + ',' + color + 'dd);display:flex;gap:12px;align-items:flex-start}',
      '.head .titles{flex:1;min-width:0}',
      '.head h2{margin:0;font-size:17px;font-weight:700;line-height:1.3}',
      '.head p{margin:4px 0 0;font-size:13px;opacity:.9;line-height:1.4}',
      '.status{display:inline-flex;align-items:center;gap:6px;margin-top:8px;font-size:12px;opacity:.95}',
      '.dot{width:8px;height:8px;border-radius:50%;background:#4ade80}',
      '.dot.away{background:#fbbf24}',
      '.x{background:rgba(255,255,255,.18);border:0;color:#fff;width:30px;height:30px;border-radius:50%;cursor:pointer;font-size:18px;line-height:30px}',
      '.x:hover{background:rgba(255,255,255,.3)}',
      '.body{flex:1;overflow-y:auto;padding:16px;background:#f7f7fb;display:flex;flex-direction:column;gap:8px}',
      '.msg{max-width:80%;padding:9px 13px;border-radius:16px;font-size:14px;line-height:1.5;white-space:pre-wrap;word-break:break-word}',
      '.msg.Visitor{align-self:flex-end;background:' + color + ';color:#fff;border-bottom-right-radius:5px}',
      '.msg.Agent{align-self:flex-start;background:#fff;color:#1f2330;border:1px solid #e7e7ef;border-bottom-left-radius:5px}',
      '.msg.System{align-self:flex-start;background:#eef0ff;color:#2f2a57;border-bottom-left-radius:5px}',
      '.who{font-size:11px;color:#7b7f93;margin:4px 4px -4px}',
      '.who.right{align-self:flex-end}',
      '.note{align-self:center;text-align:center;font-size:12px;color:#6b6f85;background:#fff;border:1px dashed #d9dbe7;border-radius:10px;padding:8px 12px;margin:4px 0}',
      '.typing{font-size:12px;color:#7b7f93;padding:0 16px 6px;background:#f7f7fb;min-height:18px}',
      '.error{font-size:12px;color:#dc2626;padding:0 16px 6px;background:#f7f7fb}',
      '.compose{display:flex;gap:8px;padding:12px;border-top:1px solid #ececf3;background:#fff;align-items:flex-end}',
      '.compose textarea{flex:1;resize:none;border:1px solid #e1e2ec;border-radius:12px;padding:10px 12px;font-size:14px;line-height:1.4;max-height:110px;min-height:42px;outline:none;color:#1f2330}',
      '.compose textarea:focus{border-color:' + color + '}',
      '.send{border:0;border-radius:12px;background:' + color + ';color:#fff;font-weight:600;font-size:14px;padding:0 16px;height:42px;cursor:pointer}',
      '.send:disabled{opacity:.45;cursor:default}',
      '.form{flex:1;overflow-y:auto;padding:18px;display:flex;flex-direction:column;gap:12px;background:#f7f7fb}',
      '.form .intro{font-size:14px;color:#30344a;line-height:1.5;margin:0}',
      '.form label{display:flex;flex-direction:column;gap:6px;font-size:13px;color:#30344a;font-weight:600}',
      '.form label .req{color:#dc2626;margin-left:2px}',
      '.form input,.form select{border:1px solid #e1e2ec;border-radius:10px;padding:10px 12px;font-size:14px;font-weight:400;background:#fff;color:#1f2330;outline:none}',
      '.form input:focus,.form select:focus{border-color:' + color + '}',
      '.form .send{height:44px;margin-top:4px}',
      '.foot{text-align:center;font-size:11px;color:#a0a3b5;padding:6px 0 8px;background:#fff}'
    ].join('\n');
  }

  function build(config) {
    var widget = config.widget || {};
    var color = safeColor(widget.primaryColor);
    var position = /^(br|bl|tr|tl)$/.test(widget.position || '') ? widget.position : 'br';
    var style = el('style');
    style.textContent = styles(color, position);
    root.appendChild(style);

    var wrap = el('div', 'wrap' + (position.charAt(0) === 't' ? ' top' : ''));
    var panel = el('div', 'panel');
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', widget.greetingTitle || 'Chat');

    var head = el('div', 'head');
    var titles = el('div', 'titles');
    titles.appendChild(el('h2', '', widget.greetingTitle || '채팅 상담'));
    if (widget.greetingSubtitle) titles.appendChild(el('p', '', widget.greetingSubtitle));
    var status = el('div', 'status');
    var dot = el('span', 'dot' + (config.online ? '' : ' away'));
    status.appendChild(dot);
    status.appendChild(el('span', '', config.online ? T.online : T.away));
    titles.appendChild(status);
    var x = el('button', 'x', '×');
    x.setAttribute('aria-label', T.close);
    x.onclick = toggle;
    head.appendChild(titles);
    head.appendChild(x);

    var body = el('div', 'body');
    body.setAttribute('aria-live', 'polite');
    var typing = el('div', 'typing');
    var error = el('div', 'error');
    var compose = el('div', 'compose');
    var input = el('textarea');
    input.rows = 1;
    input.placeholder = T.placeholder;
    input.setAttribute('aria-label', T.placeholder);
    var send = el('button', 'send', T.send);
    send.disabled = true;
    compose.appendChild(input);
    compose.appendChild(send);

    panel.appendChild(head);
    panel.appendChild(body);
    panel.appendChild(typing);
    panel.appendChild(error);
    panel.appendChild(compose);
    panel.appendChild(el('div', 'foot', T.powered));

    var launcher = el('button', 'launcher');
    launcher.setAttribute('aria-label', T.open);
    if (widget.logoUrl && /^data:image\//.test(widget.logoUrl)) {
      var img = el('img');
      img.src = widget.logoUrl;
      img.alt = '';
      launcher.appendChild(img);
    } else {
      launcher.appendChild(el('span', '', widget.bubbleIcon || '💬'));
    }
    var badge = el('span', 'badge');
    launcher.appendChild(badge);
    launcher.onclick = toggle;

    wrap.appendChild(panel);
    wrap.appendChild(launcher);
    root.appendChild(wrap);
    document.body.appendChild(host);

    els = { panel: panel, body: body, typing: typing, error: error, input: input, send: send, badge: badge,
            compose: compose };
    wireComposer();
  }

  function toggle() {
    state.open = !state.open;
    els.panel.classList.toggle('open', state.open);
    if (!state.open) return;
    state.unread = 0;
    renderBadge();
    if (needsPrechat()) { showPrechat(); return; }
    loadThread().then(function () {
      renderStatus();
      els.input.focus();
    });
  }

  function renderBadge() {
    els.badge.textContent = state.unread > 9 ? '9+' : String(state.unread);
    els.badge.style.display = state.unread ? 'flex' : 'none';
  }

  function scrollDown() { els.body.scrollTop = els.body.scrollHeight; }

  function addMessage(m) {
    if (state.seen[m.id]) return false;
    state.seen[m.id] = true;
    state.messages.push(m);
    els.body.querySelectorAll('[data-local-greeting]').forEach(function (node) { node.remove(); });
    if (m.senderType !== 'Visitor') {
      var last = state.messages[state.messages.length - 2];
      if (!last || last.senderType !== m.senderType || last.senderId !== m.senderId) {
        els.body.appendChild(el('div', 'who', m.senderType === 'Agent' ? (m.senderName || T.agent) : T.bot));
      }
    }
    els.body.appendChild(el('div', 'msg ' + (m.senderType || 'System'), m.body));
    scrollDown();
    return true;
  }

  function renderStatus() {
    var closedNote = els.body.querySelector('[data-closed-note]');
    if (closedNote) closedNote.remove();
    if (!state.messages.length && !els.body.querySelector('[data-local-greeting]')) {
      var bot = state.config.bot || {};
      if (!state.config.online) {
        var off = el('div', 'note', bot.afterHoursMessage || T.offline);
        off.setAttribute('data-local-greeting', '');
        els.body.appendChild(off);
      }
      if (bot.greetingMessage) {
        var hello = el('div', 'msg System', bot.greetingMessage);
        hello.setAttribute('data-local-greeting', '');
        els.body.appendChild(hello);
      }
    }
    if (state.conversation && state.conversation.status === 'Closed') {
      var note = el('div', 'note', T.closed);
      note.setAttribute('data-closed-note', '');
      els.body.appendChild(note);
    }
    scrollDown();
  }

  function showTyping(on) { els.typing.textContent = on ? T.typing : ''; }

  // ---------- composer ----------
  function wireComposer() {
    var typingTimer = null;
    var draftTimer = null;
    var typingSentAt = 0;
    var input = els.input;

    input.addEventListener('input', function () {
      els.send.disabled = !input.value.trim();
      input.style.height = 'auto';
      input.style.height = Math.min(input.scrollHeight, 110) + 'px';
      if (!state.token || !state.conversation || state.conversation.status === 'Closed') return;
      var now = Date.now();
      if (now - typingSentAt > 1500) {
        typingSentAt = now;
        api('PUT', '/api/widget/typing', { isTyping: true }).catch(function () {});
      }
      clearTimeout(typingTimer);
      typingTimer = setTimeout(function () {
        typingSentAt = 0;
        api('PUT', '/api/widget/typing', { isTyping: false }).catch(function () {});
      }, 1200);
      clearTimeout(draftTimer);
      draftTimer = setTimeout(function () {
        api('PUT', '/api/widget/draft', { body: input.value }).catch(function () {});
      }, 300);
    });
    input.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
        e.preventDefault();
        submit();
      }
    });
    els.send.onclick = submit;

    function submit() {
      var text = input.value.trim();
      if (!text) return;
      var body = text;
      if (state.prechatAnswers) {
        body = state.prechatAnswers + '\n\n' + text;
      }
      els.send.disabled = true;
      els.error.textContent = '';
      clearTimeout(typingTimer);
      clearTimeout(draftTimer);
      ensureVisitor()
        .then(function () { return api('POST', '/api/widget/messages', { body: body }); })
        .catch(function (err) {
          if (err.status !== 401) throw err;
          state.token = null;
          return register().then(function () { return api('POST', '/api/widget/messages', { body: body }); });
        })
        .then(function (message) {
          state.prechatAnswers = null;
          input.value = '';
          input.style.height = '';
          if (!state.conversation || state.conversation.id !== message.conversationId || state.conversation.status === 'Closed') {
            state.conversation = { id: message.conversationId, status: 'Queued' };
          }
          addMessage(message);
          renderStatus();
          // The bot's messages arrive over the hub; without it, fetch them.
          if (!state.socketReady) return loadThread();
        })
        .catch(function (err) {
          els.error.textContent = T.sendFailed + err.message;
          els.send.disabled = false;
        });
    }
  }

  // ---------- pre-chat form ----------
  function prechat() { return (state.config.bot || {}).prechat || {}; }
  function needsPrechat() { return prechat().enabled && !state.prechatDone; }

  function showPrechat() {
    var form = el('form', 'form');
    form.noValidate = true;
    var p = prechat();
    if (p.intro) form.appendChild(el('p', 'intro', p.intro));
    var inputs = [];
    (p.fields || []).forEach(function (field, i) {
      if (!field || !field.key) return;
      var label = el('label');
      var caption = el('span', '', field.label || field.key);
      if (field.required) caption.appendChild(el('span', 'req', '*'));
      label.appendChild(caption);
      var control;
      if (field.type === 'select') {
        control = el('select');
        control.appendChild(el('option', '', ''));
        (field.options || []).forEach(function (o) {
          var option = el('option', '', o);
          option.value = o;
          control.appendChild(option);
        });
      } else {
        control = el('input');
        control.type = field.type === 'email' ? 'email' : 'text';
      }
      control.name = 'f' + i;
      label.appendChild(control);
      form.appendChild(label);
      inputs.push({ field: field, control: control });
    });
    var error = el('div', 'error');
    error.style.background = 'transparent';
    error.style.padding = '0';
    form.appendChild(error);
    var submit = el('button', 'send', p.submitLabel || T.start);
    submit.type = 'submit';
    form.appendChild(submit);

    els.body.style.display = 'none';
    els.compose.style.display = 'none';
    els.panel.insertBefore(form, els.body);
    if (inputs[0]) inputs[0].control.focus();

    form.onsubmit = function (e) {
      e.preventDefault();
      var profile = {};
      var extra = [];
      for (var i = 0; i < inputs.length; i++) {
        var f = inputs[i].field;
        var value = inputs[i].control.value.trim();
        if (f.required && !value) { error.textContent = T.required; inputs[i].control.focus(); return; }
        if (value && f.type === 'email' && !/^[^\s@]+@[^\s@]+$/.test(value)) {
          error.textContent = T.badEmail; inputs[i].control.focus(); return;
        }
        if (!value) continue;
        if (f.key === 'name') profile.name = value;
        else if (f.key === 'email' || (f.type === 'email' && !profile.email)) profile.email = value;
        else extra.push((f.label || f.key) + ': ' + value);
      }
      submit.disabled = true;
      var ready = state.token
        ? api('PUT', '/api/widget/visitor', profile)
        : register(profile);
      ready.then(function () {
        state.prechatDone = true;
        saveIdentity();
        state.prechatAnswers = extra.length ? extra.join('\n') : null;
        form.remove();
        els.body.style.display = '';
        els.compose.style.display = '';
        return loadThread();
      }).then(function () {
        renderStatus();
        els.input.focus();
      }).catch(function (err) {
        error.textContent = T.sendFailed + err.message;
        submit.disabled = false;
      });
    };
  }

  // ---------- start ----------
  function start() {
    loadIdentity();
    api('GET', '/api/widget/config?licenseKey=' + encodeURIComponent(licenseKey), undefined, true)
      .then(function (config) {
        state.config = config;
        build(config);
        if (state.token) {
          api('PUT', '/api/widget/visitor', { currentUrl: location.href })
            .then(function () { connectHub(); return loadThread(); })
            .catch(function (err) {
              if (err.status === 401) { state.token = null; saveIdentity(); }
            });
        }
      })
      .catch(function (err) {
        if (window.console) console.warn('[telvy widget] ' + T.unavailable + ' ' + err.message);
      });
  }

  if (document.body) start();
  else document.addEventListener('DOMContentLoaded', start);
})();

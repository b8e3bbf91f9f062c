// The live inbox against the real chat server, with visitors driven through the visitor API.
import { test, expect } from './support/fixtures.js'

// Wide enough for all three columns.
test.use({ viewport: { width: 1440, height: 900 } })
// Each test seeds its own visitors and conversations through the server first.
test.describe.configure({ timeout: 60_000 })

async function openInbox(page, server) {
  await page.goto(server.consoleUrl + 'inbox')
  await expect(page.locator('.conv-list .count')).not.toHaveText('0+ conversations')
}

const row = (page, name) => page.locator('.conv-row', { hasText: name })
const thread = (page) => page.locator('.thread .msg.visitor .bubble')

test('a visitor message reaches the list, the title and the badge; opening claims and clears it', async ({
  signedInPage: page,
  server,
  workspace,
  api,
}) => {
  await openInbox(page, server)
  const visitor = await api.createVisitor(workspace.licenseKey, { name: '이영희' })
  await visitor.send('배송은 언제 오나요?')

  const item = row(page, '이영희')
  await expect(item.locator('.pill')).toHaveText('1')
  await expect(item.locator('.status')).toHaveText(/queued/i)
  await expect(page).toHaveTitle('(1) 텔비')
  await expect(page.locator('.nav-badge')).toHaveText('1')

  await item.click()
  await expect(thread(page).filter({ hasText: '배송은 언제 오나요?' })).toBeVisible()
  await expect(item.locator('.pill')).toHaveCount(0)
  await expect(page).toHaveTitle('텔비')
  await expect(page.locator('.nav-badge')).toHaveCount(0)
  await expect(page.locator('.chat .head .status')).toHaveText('Active')
  await expect(item.locator('.status')).toHaveText(/active/i)
  await expect(page.locator('.info .name')).toHaveText('이영희')
})

test('the visitor draft and typing show in the strip; a reply appears from the hub and reaches the visitor', async ({
  signedInPage: page,
  server,
  workspace,
  api,
}) => {
  const visitor = await api.createVisitor(workspace.licenseKey, { name: '박민수' })
  await visitor.send('안녕하세요')
  await openInbox(page, server)
  await row(page, '박민수').click()
  await expect(thread(page)).toContainText(['안녕하세요'])

  await visitor.typing(true)
  const strip = page.locator('.activity')
  await expect(strip.locator('.dots')).toBeVisible()
  await visitor.draft('환불 문의\n드립니다')
  await expect(strip.locator('.label')).toHaveText('방문자 입력 중')
  await expect(strip).toContainText('환불 문의')
  await expect(strip.locator('.dots')).toHaveCount(0)
  await visitor.draft('')
  await expect(strip.locator('.dots')).toBeVisible()
  await visitor.typing(false)
  await expect(strip).toHaveCount(0)

  const field = page.getByPlaceholder('메시지 입력... (Enter 전송, Shift+Enter 줄바꿈, / 매크로)')
  const send = page.getByRole('button', { name: '전송' })
  await expect(send).toBeDisabled()
  await field.fill('  \n ')
  await expect(send).toBeDisabled()
  await field.fill('')
  await field.pressSequentially('네, 확인해 드릴게요')
  await field.press('Enter')
  await expect(field).toHaveValue('')
  await expect(page.locator('.thread .msg.agent')).toHaveText(['네, 확인해 드릴게요'])
  await expect
    .poll(async () => (await visitor.messages()).messages.map((m) => m.body))
    .toContain('네, 확인해 드릴게요')
})

test('a reply is shown only once the hub echoes it', async ({ signedInPage: page, server, workspace, api }) => {
  // Holds back the hub's echo of the agent's own message until the test lets it through.
  let holding = true
  let toConsole = null
  const held = []
  await page.routeWebSocket(/\/hubs\/chat/, (ws) => {
    toConsole = ws
    const hub = ws.connectToServer()
    ws.onMessage((frame) => hub.send(frame))
    hub.onMessage((frame) => {
      const pass = []
      for (const record of String(frame).split('\x1e').filter(Boolean)) {
        const isEcho = record.includes('"MessageReceived"') && record.includes('"Agent"')
        if (holding && isEcho) held.push(record)
        else pass.push(record)
      }
      if (pass.length) ws.send(pass.map((r) => r + '\x1e').join(''))
    })
  })
  const visitor = await api.createVisitor(workspace.licenseKey, { name: '최지우' })
  await visitor.send('질문 있어요')
  await openInbox(page, server)
  await row(page, '최지우').click()
  await expect(thread(page)).toHaveText(['질문 있어요'])

  const field = page.locator('.composer textarea')
  await field.fill('답변입니다')
  await field.press('Enter')
  await expect.poll(() => held.length).toBe(1)
  await expect.poll(async () => (await visitor.messages()).messages.map((m) => m.body)).toContain('답변입니다')
  await expect(field).toHaveValue('')
  await expect(page.locator('.thread .msg.agent')).toHaveCount(0)

  holding = false
  toConsole.send(held.map((r) => r + '\x1e').join(''))
  await expect(page.locator('.thread .msg.agent')).toHaveText(['답변입니다'])
})

// The settings page's tabs, in navigation order. The id is also the route parameter.
export const SETTINGS_TABS = Object.freeze([
  { id: 'workspace', label: '워크스페이스', icon: '🏠', description: '워크스페이스 이름, 슬러그, 임베드 코드' },
  { id: 'sites', label: '사이트 / 위젯', icon: '🌐', description: '사이트별 위젯 색상, 아이콘, 허용 도메인' },
  { id: 'bot', label: '챗봇', icon: '🤖', description: '인사말, 사전 설문, FAQ 자동응답' },
  { id: 'macros', label: '매크로', icon: '📋', description: '자주 쓰는 답변, 슬래시 명령' },
  { id: 'hours', label: '영업시간', icon: '🕒', description: '요일별 영업시간, 오프라인 메시지' },
  { id: 'agents', label: '상담원', icon: '👥', description: '계정 관리, 사이트 권한' },
  { id: 'blacklist', label: '차단 목록', icon: '🚫', description: 'IP, 이메일, 키워드 차단' },
])

// The tab that a route parameter selects: a known id selects itself, anything else the workspace.
export function selectedTab(param) {
  return SETTINGS_TABS.find((tab) => tab.id === param) ?? SETTINGS_TABS[0]
}
